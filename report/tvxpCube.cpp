#include "report/tvxpCube.h"

#include "engine/tvxCube.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"
#include "platform/widgets/Dialogs.h"

TtvxpCube::TtvxpCube(TComponent *AOwner) : TrpxDialogComponent(AOwner), FCube(std::make_unique<TtvxCube>(nullptr)) {}

TtvxpCube::~TtvxpCube() = default;

QString TtvxpCube::GetDescription() const
{
    return rpx::Text(QStringLiteral("obfrcCube"));
}

void TtvxpCube::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxDialogComponent::DefineProperties(AFiler);
    AFiler.Text(QStringLiteral("FileName"), [this] { return FileName(); }, [this](const QString &v) { SetFileName(v); });
    AFiler.Prop(QStringLiteral("RunScriptInDesigner"), FRunScriptInDesigner);
    // Read with a report as the stored flag only: the cube loads when the whole report is
    // read (Loaded). Set in the designer, it loads (or closes) the cube at once.
    if (AFiler.Editing()) {
        bool active = FLoadActive;
        AFiler.Prop(QStringLiteral("Active"), active);
        SetActive(active);
    } else {
        AFiler.Prop(QStringLiteral("Active"), FLoadActive);
    }
}

void TtvxpCube::Loaded()
{
    if (FCube->DataSource() || !FCube->CubeFile().isEmpty())
        FCube->SetActive(FLoadActive);
}

TtvxCube *TtvxpCube::Cube() const
{
    return FExternalCube ? FExternalCube : FCube.get();
}

QString TtvxpCube::FileName() const
{
    return FCube->CubeFile();
}

void TtvxpCube::SetFileName(const QString &Value)
{
    FCube->SetCubeFile(Value);
    FCube->SetCubeSource(tvcs_CubeFile);
}

bool TtvxpCube::Active() const
{
    return Cube()->Active();
}

void TtvxpCube::SetActive(bool Value)
{
    if (Value == FLoadActive)
        return;
    FLoadActive = Value;
    if (Value && FRunScriptInDesigner && Report())
        Report()->PrepareScript();
    if (FCube->DataSource() || !FCube->CubeFile().isEmpty())
        FCube->SetActive(Value);
}

void TtvxpCube::SetRunScriptInDesigner(bool Value)
{
    FRunScriptInDesigner = Value;
    if (Value && Cube()->Active() && Report())
        Report()->PrepareScript();
}

void TtvxpCube::SetDataset(TrpxComponent *Value)
{
    if (Value)
        MessageDlg(QStringLiteral("Can not assign non TrpxDBDataset to Cube!"), mtError, mbOK);
}
