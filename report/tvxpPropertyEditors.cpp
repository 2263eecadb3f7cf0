#include "report/tvxpPropertyEditors.h"

#include "report/tvxpChartView.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpProviders.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

namespace {

QString notAssigned()
{
    return rpx::Text(QStringLiteral("prNotAssigned"));
}

[[noreturn]] void invalidValue()
{
    throw ERpxError(rpx::Text(QStringLiteral("prInvProp")));
}

// The report cube a cross-tab or a chart object reads, and setting it.
TtvxpCube *cubeOf(const TrpxComponent *AObject)
{
    if (auto *cross = dynamic_cast<const TtvxpCrossView *>(AObject))
        return cross->Cube();
    if (auto *chart = dynamic_cast<const TtvxpChartView *>(AObject))
        return chart->Cube();
    return nullptr;
}

void setCube(TrpxComponent *AObject, TtvxpCube *ACube)
{
    if (auto *cross = dynamic_cast<TtvxpCrossView *>(AObject))
        cross->SetCube(ACube);
    else if (auto *chart = dynamic_cast<TtvxpChartView *>(AObject))
        chart->SetCube(ACube);
}

template <class T>
QStringList namesOf(const std::vector<std::pair<QString, T *>> &AEntries)
{
    QStringList names;
    for (const auto &[name, item] : AEntries)
        names << name;
    return names;
}

} // namespace

// --- report cubes ---

QString TtvxpCubeProperty::GetValue() const
{
    const TtvxpCube *cube = PropCount() > 0 ? cubeOf(Component(0)) : nullptr;
    return cube && Component(0)->Report() ? cube->Name() : notAssigned();
}

void TtvxpCubeProperty::GetValues(QStringList &AValues) const
{
    AValues = PropCount() > 0 ? namesOf(ListReportCubes(Component(0)->Report())) : QStringList();
}

void TtvxpCubeProperty::SetValue(const QString &AValue)
{
    TtvxpCube *cube = nullptr;
    if (!AValue.isEmpty()) {
        const TrpxReport *report = PropCount() > 0 ? Component(0)->Report() : nullptr;
        cube = report ? dynamic_cast<TtvxpCube *>(report->FindObject(AValue)) : nullptr;
        if (!cube)
            invalidValue();
    }
    for (int i = 0; i < PropCount(); ++i)
        setCube(Component(i), cube);
}

// --- slice-grid providers ---

QString TtvxpSliceGridProviderProperty::GetValue() const
{
    auto *cross = PropCount() > 0 ? dynamic_cast<TtvxpCrossView *>(Component(0)) : nullptr;
    const TtvxpSliceGridProvider *provider = cross ? cross->SliceGridProvider() : nullptr;
    return provider && cross->Report() ? provider->UserName() : notAssigned();
}

void TtvxpSliceGridProviderProperty::GetValues(QStringList &AValues) const
{
    AValues = namesOf(ListSliceGridProviders());
}

void TtvxpSliceGridProviderProperty::SetValue(const QString &AValue)
{
    TtvxpSliceGridProvider *provider = nullptr;
    if (!AValue.isEmpty() && !(provider = FindSliceGridProvider(AValue)))
        invalidValue();
    for (int i = 0; i < PropCount(); ++i)
        if (auto *cross = dynamic_cast<TtvxpCrossView *>(Component(i)))
            cross->SetSliceGridProvider(provider);
}

// --- chart providers ---

QString TtvxpChartProviderProperty::GetValue() const
{
    auto *chart = PropCount() > 0 ? dynamic_cast<TtvxpChartView *>(Component(0)) : nullptr;
    const TtvxpChartProvider *provider = chart ? chart->tvxpChartProvider() : nullptr;
    return provider && chart->Report() ? provider->UserName() : notAssigned();
}

void TtvxpChartProviderProperty::GetValues(QStringList &AValues) const
{
    AValues = namesOf(ListChartProviders());
}

void TtvxpChartProviderProperty::SetValue(const QString &AValue)
{
    TtvxpChartProvider *provider = nullptr;
    if (!AValue.isEmpty() && !(provider = FindChartProvider(AValue)))
        invalidValue();
    for (int i = 0; i < PropCount(); ++i)
        if (auto *chart = dynamic_cast<TtvxpChartView *>(Component(i)))
            chart->SettvxpChartProvider(provider);
}

// --- registration ---

namespace {

template <class E>
void registerEditor(const QString &ATypeName)
{
    rpx::RegisterPropertyEditor(ATypeName, [](const std::vector<TrpxComponent *> &AComponents, const QString &AName) {
        return std::make_unique<E>(AComponents, AName);
    });
}

} // namespace

void tvxpRegisterPropertyEditors()
{
    registerEditor<TtvxpCubeProperty>(QStringLiteral("TtvxpCube"));
    registerEditor<TtvxpSliceGridProviderProperty>(QStringLiteral("TtvxpSliceGridProvider"));
    rpx::SetPropertyType(QStringLiteral("TtvxpCrossView"), QStringLiteral("Cube"), QStringLiteral("TtvxpCube"));
    rpx::SetPropertyType(QStringLiteral("TtvxpCrossView"), QStringLiteral("SliceGridProvider"),
                         QStringLiteral("TtvxpSliceGridProvider"));
}

void tvxpRegisterChartPropertyEditors()
{
    registerEditor<TtvxpChartProviderProperty>(QStringLiteral("TtvxpChartProvider"));
    rpx::SetPropertyType(QStringLiteral("TtvxpChartView"), QStringLiteral("Cube"), QStringLiteral("TtvxpCube"));
    rpx::SetPropertyType(QStringLiteral("TtvxpChartView"), QStringLiteral("tvxpChartProvider"),
                         QStringLiteral("TtvxpChartProvider"));
}
