/*
 * Implements the designer's link editors and their registration. TtvxpLinkProperty drives one
 * shared flow. GetValue shows the first selected object's link, and SetValue resolves a typed name
 * through the subclass's Find and applies Link to every selected object; a failed lookup is
 * refused with the names GetValues offers. The three subclasses differ in where the names come
 * from: cubes from the first object's report, providers from the process-wide lists.
 * tvxpLinkTarget makes the same check when a link is read from a stored report, and registration
 * ties each type name to a factory for its editor.
 */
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

// The report cube a cross-tab or a chart object reads, and setting it.
TtvxpCube *cubeOf(const TrpxComponent *AObject)
{
    // Objects that are neither a cross-tab nor a chart have no cube.
    if (auto *cross = dynamic_cast<const TtvxpCrossView *>(AObject))
        return cross->Cube();
    if (auto *chart = dynamic_cast<const TtvxpChartView *>(AObject))
        return chart->Cube();
    return nullptr;
}

void setCube(TrpxComponent *AObject, TtvxpCube *ACube)
{
    // Other kinds of object are left untouched.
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

// --- refusals ---

QString tvxpLinkRefusal(const QString &AProperty, const QString &AName, const QString &AWhat,
                        const QStringList &AChoices)
{
    // Joins the choices as prose: {A, B, C} gives "puede tomar A, B o C", and a single A gives
    // "puede tomar A".
    QString choices = QStringLiteral("no hay nada que elegir");
    if (!AChoices.isEmpty())
        choices = QStringLiteral("puede tomar ") +
                  (AChoices.size() == 1 ? AChoices.front()
                                        : AChoices.mid(0, AChoices.size() - 1).join(QStringLiteral(", ")) +
                                              QStringLiteral(" o ") + AChoices.back());
    return QStringLiteral("La propiedad %1 no acepta '%2': no es %3 (%4).").arg(AProperty, AName, AWhat, choices);
}

TrpxComponent *tvxpLinkTarget(const TrpxComponent &AObject, const QString &AProperty, const QString &AName,
                              const std::function<bool(const TrpxComponent *)> &ATakes)
{
    const TrpxReport *report = AObject.Report();
    // Without a report nothing can be found, so the name is refused.
    TrpxComponent *target = report ? report->FindObject(AName) : nullptr;
    // ATakes filters by kind, so an existing object of the wrong type is refused just like a
    // missing one.
    if (!target || !ATakes(target))
        throw ERpxError(QStringLiteral("La propiedad %1 no acepta '%2': no nombra un objeto del reporte que %3 pueda "
                                       "tomar.")
                            .arg(AProperty, AName, AObject.Name()));
    return target;
}

// --- what the three share ---

QString TtvxpLinkProperty::GetValue() const
{
    const QString name = PropCount() > 0 ? LinkName(Component(0)) : QString();
    // Only the first selected object is shown; a link on an object that is outside any report
    // still shows as not assigned.
    return !name.isEmpty() && Component(0)->Report() ? name : notAssigned();
}

// The text GetValue shows for no link, sent back as it stood, clears the link.
void TtvxpLinkProperty::SetValue(const QString &AValue)
{
    const bool clears = AValue.isEmpty() || AValue == notAssigned();
    TrpxComponent *target = nullptr;
    // When clearing, target stays null, so each object's link is set to null.
    if (!clears && !(target = Find(AValue))) {
        QStringList choices;
        GetValues(choices);
        throw ERpxError(tvxpLinkRefusal(PropName(), AValue, Takes(), choices));
    }
    // Every selected object gets the same target.
    for (int i = 0; i < PropCount(); ++i)
        Link(Component(i), target);
}

// --- report cubes ---

void TtvxpCubeProperty::GetValues(QStringList &AValues) const
{
    // Names come only from the first selected object's report, and only cubes on its first page
    // are listed.
    AValues = PropCount() > 0 ? namesOf(ListReportCubes(Component(0)->Report())) : QStringList();
}

QString TtvxpCubeProperty::LinkName(const TrpxComponent *AComponent) const
{
    const TtvxpCube *cube = cubeOf(AComponent);
    return cube ? cube->Name() : QString();
}

TrpxComponent *TtvxpCubeProperty::Find(const QString &AName) const
{
    const TrpxReport *report = PropCount() > 0 ? Component(0)->Report() : nullptr;
    // FindObject may return any object; the cast turns a non-cube into nullptr, so SetValue
    // refuses it.
    return report ? dynamic_cast<TtvxpCube *>(report->FindObject(AName)) : nullptr;
}

void TtvxpCubeProperty::Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const
{
    // Find returns only cubes or nullptr, so the static cast holds.
    setCube(AComponent, static_cast<TtvxpCube *>(ATarget));
}

// --- slice-grid providers ---

void TtvxpSliceGridProviderProperty::GetValues(QStringList &AValues) const
{
    AValues = namesOf(ListSliceGridProviders());
}

QString TtvxpSliceGridProviderProperty::LinkName(const TrpxComponent *AComponent) const
{
    auto *cross = dynamic_cast<const TtvxpCrossView *>(AComponent);
    const TtvxpSliceGridProvider *provider = cross ? cross->SliceGridProvider() : nullptr;
    return provider ? provider->UserName() : QString();
}

TrpxComponent *TtvxpSliceGridProviderProperty::Find(const QString &AName) const
{
    // The lookup ignores case and, unlike GetValues, does not require the provider to be enabled.
    return FindSliceGridProvider(AName);
}

void TtvxpSliceGridProviderProperty::Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const
{
    // Find returns only slice-grid providers or nullptr, so the static cast holds; an object that
    // is not a cross-tab is skipped.
    if (auto *cross = dynamic_cast<TtvxpCrossView *>(AComponent))
        cross->SetSliceGridProvider(static_cast<TtvxpSliceGridProvider *>(ATarget));
}

// --- chart providers ---

void TtvxpChartProviderProperty::GetValues(QStringList &AValues) const
{
    AValues = namesOf(ListChartProviders());
}

QString TtvxpChartProviderProperty::LinkName(const TrpxComponent *AComponent) const
{
    auto *chart = dynamic_cast<const TtvxpChartView *>(AComponent);
    const TtvxpChartProvider *provider = chart ? chart->tvxpChartProvider() : nullptr;
    return provider ? provider->UserName() : QString();
}

TrpxComponent *TtvxpChartProviderProperty::Find(const QString &AName) const
{
    return FindChartProvider(AName);
}

void TtvxpChartProviderProperty::Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const
{
    // Find returns only chart providers or nullptr, so the static cast holds; an object that is
    // not a chart is skipped.
    if (auto *chart = dynamic_cast<TtvxpChartView *>(AComponent))
        chart->SettvxpChartProvider(static_cast<TtvxpChartProvider *>(ATarget));
}

// --- registration ---

namespace {

template <class E>
void registerEditor(const QString &ATypeName)
{
    rpx::RegisterPropertyEditor(ATypeName, [](const std::vector<TrpxComponent *> &AComponents, const QString &AName) {
        // Each registered factory builds one editor over the selected components and the property
        // name.
        return std::make_unique<E>(AComponents, AName);
    });
}

} // namespace

void tvxpRegisterPropertyEditors()
{
    registerEditor<TtvxpCubeProperty>(QStringLiteral("TtvxpCube"));
    registerEditor<TtvxpSliceGridProviderProperty>(QStringLiteral("TtvxpSliceGridProvider"));
    // Maps the cross-tab's Cube and SliceGridProvider properties to the type names whose editors
    // were registered just above.
    rpx::SetPropertyType(QStringLiteral("TtvxpCrossView"), QStringLiteral("Cube"), QStringLiteral("TtvxpCube"));
    rpx::SetPropertyType(QStringLiteral("TtvxpCrossView"), QStringLiteral("SliceGridProvider"),
                         QStringLiteral("TtvxpSliceGridProvider"));
}

void tvxpRegisterChartPropertyEditors()
{
    // The chart object's Cube property reuses the cube editor registered by
    // tvxpRegisterPropertyEditors.
    registerEditor<TtvxpChartProviderProperty>(QStringLiteral("TtvxpChartProvider"));
    rpx::SetPropertyType(QStringLiteral("TtvxpChartView"), QStringLiteral("Cube"), QStringLiteral("TtvxpCube"));
    rpx::SetPropertyType(QStringLiteral("TtvxpChartView"), QStringLiteral("tvxpChartProvider"),
                         QStringLiteral("TtvxpChartProvider"));
}
