#include "report/tvxpCube.h"

#include "engine/tvxCube.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"
#include "platform/widgets/Dialogs.h"

#include <algorithm>

TtvxpCube::TtvxpCube(TComponent *AOwner) : TrpxDialogComponent(AOwner), FCube(std::make_unique<TtvxCube>(nullptr)) {}

TtvxpCube::~TtvxpCube()
{
    // The objects that read the cube let go of it while it is whole.
    BeforeDestruction();
}

QString TtvxpCube::GetDescription() const
{
    return rpx::Text(QStringLiteral("obfrcCube"));
}

void TtvxpCube::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxDialogComponent::DefineProperties(AFiler);
    const bool editing = AFiler.Editing();
    AFiler.Text(
        QStringLiteral("FileName"), [this] { return FileName(); },
        [this, editing](const QString &v) {
            if (editing)
                FileNamed(v);
            else
                SetFileName(v);
        });
    AFiler.Prop(QStringLiteral("RunScriptInDesigner"), FRunScriptInDesigner);
    // Read with a report as the stored flag only: the cube loads when the whole report is
    // read (Loaded). Set in the designer, it loads (or closes) the cube at once.
    if (editing) {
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
        ActivateOwnCube(FLoadActive);
}

void TtvxpCube::ActivateOwnCube(bool AValue)
{
    FOpenFault.clear();
    if (!AValue || FCube->Active() || FCube->DataSource() || FCube->CubeFile().isEmpty()) {
        FCube->SetActive(AValue);
        return;
    }
    // Loading from the file says why it failed (the file moved, its name mistyped).
    try {
        FCube->LoadFromFile(FCube->CubeFile());
    } catch (const Exception &e) {
        FOpenFault = e.Message;
    }
}

void TtvxpCube::FileNamed(const QString &AFileName)
{
    SetFileName(AFileName);
    // Active True then means what it says, and the fault of another file is no longer true.
    FOpenFault.clear();
    if (!FLoadActive || FCube->Active() || (!FCube->DataSource() && AFileName.isEmpty()))
        return;
    ActivateOwnCube(true);
    if (FCube->Active())
        TellUsers(&ItvxpCubeUser::CubeOpened);
}

QString TtvxpCube::OpenFaultText() const
{
    // The fault names the file.
    return QStringLiteral("El cubo %1 del reporte no se abrió: %2 Las tablas y gráficas que lo leen se "
                          "imprimen vacías: corrija su FileName o ponga el archivo en su lugar.")
        .arg(Name(), FOpenFault.endsWith(QLatin1Char('.')) ? FOpenFault : FOpenFault + QLatin1Char('.'));
}

bool TtvxpCube::SayOpenFault() const
{
    TrpxReport *report = Report();
    if (!report || FExternalCube || FOpenFault.isEmpty() || FCube->Active())
        return false;
    report->AddNotice(OpenFaultText());
    return true;
}

QString TtvxpCube::WhyNotOpen(const QString &AReader) const
{
    if (Active())
        return QString();
    if (FLoadActive && !FExternalCube) {
        if (!FOpenFault.isEmpty())
            return OpenFaultText();
        if (!FCube->DataSource() && FCube->CubeFile().isEmpty())
            return QStringLiteral("El cubo %1 de %2 tiene True en Active pero ningún archivo: escriba el archivo del "
                                  "cubo en su propiedad FileName.")
                .arg(Name(), AReader);
    }
    return QStringLiteral("El cubo %1 de %2 no está abierto: ponga True en su propiedad Active (con el archivo del "
                          "cubo en FileName).")
        .arg(Name(), AReader);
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
    if (!FCube->DataSource() && FCube->CubeFile().isEmpty())
        return;
    if (!Value && FCube->Active())
        TellUsers(&ItvxpCubeUser::CubeClosing);
    ActivateOwnCube(Value);
    if (Value && FCube->Active())
        TellUsers(&ItvxpCubeUser::CubeOpened);
}

void TtvxpCube::TellUsers(void (ItvxpCubeUser::*ATell)(TtvxpCube *))
{
    // A user may leave while another hears: each is told only while it still reads the cube.
    const std::vector<ItvxpCubeUser *> users = FUsers;
    for (ItvxpCubeUser *u : users)
        if (std::find(FUsers.begin(), FUsers.end(), u) != FUsers.end())
            (u->*ATell)(this);
}

void TtvxpCube::MoveUser(ItvxpCubeUser *AUser, TtvxpCube *AFrom, TtvxpCube *ATo)
{
    if (AFrom == ATo)
        return;
    if (AFrom)
        std::erase(AFrom->FUsers, AUser);
    if (ATo && std::find(ATo->FUsers.begin(), ATo->FUsers.end(), AUser) == ATo->FUsers.end())
        ATo->FUsers.push_back(AUser);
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
