#pragma once
// The designer's editors of the properties that link a report object to its data:
// a report cube of the same report, or an application slice-grid or chart provider
// by user name. Each offers the names it may take; an empty name clears the link,
// and a name that finds nothing is refused in the inspector's words, with the names it
// may take.

#include "platform/report/PropertyEditor.h"

#include <functional>

// What the three share: a value list of names, "(No asignado)" for no link.
class TtvxpLinkProperty : public TrpxPropertyEditor {
public:
    using TrpxPropertyEditor::TrpxPropertyEditor;
    int GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void SetValue(const QString &AValue) override;

protected:
    // What the link takes, for its refusals: "un cubo del reporte".
    virtual QString Takes() const = 0;
    // The name of the component's link; empty when it has none.
    virtual QString LinkName(const TrpxComponent *AComponent) const = 0;
    // What a name chooses, or nullptr.
    virtual TrpxComponent *Find(const QString &AName) const = 0;
    virtual void Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const = 0;
};

class TtvxpCubeProperty : public TtvxpLinkProperty {
public:
    using TtvxpLinkProperty::TtvxpLinkProperty;
    void GetValues(QStringList &AValues) const override;

protected:
    QString Takes() const override { return QStringLiteral("un cubo del reporte"); }
    QString LinkName(const TrpxComponent *AComponent) const override;
    TrpxComponent *Find(const QString &AName) const override;
    void Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const override;
};

class TtvxpSliceGridProviderProperty : public TtvxpLinkProperty {
public:
    using TtvxpLinkProperty::TtvxpLinkProperty;
    void GetValues(QStringList &AValues) const override;

protected:
    QString Takes() const override { return QStringLiteral("una rejilla de la aplicación"); }
    QString LinkName(const TrpxComponent *AComponent) const override;
    TrpxComponent *Find(const QString &AName) const override;
    void Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const override;
};

class TtvxpChartProviderProperty : public TtvxpLinkProperty {
public:
    using TtvxpLinkProperty::TtvxpLinkProperty;
    void GetValues(QStringList &AValues) const override;

protected:
    QString Takes() const override { return QStringLiteral("una gráfica de la aplicación"); }
    QString LinkName(const TrpxComponent *AComponent) const override;
    TrpxComponent *Find(const QString &AName) const override;
    void Link(TrpxComponent *AComponent, TrpxComponent *ATarget) const override;
};

// Why the link AProperty does not take AName, in the inspector's words: it is not AWhat,
// and the names AChoices it may take.
QString tvxpLinkRefusal(const QString &AProperty, const QString &AName, const QString &AWhat,
                        const QStringList &AChoices);

// The object named AName in AObject's report, which AObject's link AProperty takes when
// ATakes says so: a link read with a report names what the inspector would take. Anything
// else raises ERpxError in the inspector's words, naming the property and the name.
TrpxComponent *tvxpLinkTarget(const TrpxComponent &AObject, const QString &AProperty, const QString &AName,
                              const std::function<bool(const TrpxComponent *)> &ATakes);

// Registers the editors of report cubes and slice-grid providers and the cross-tab's
// linking properties; the chart's: the chart-provider editor and the chart object's links.
// Each after the classes whose properties it names.
void tvxpRegisterPropertyEditors();
void tvxpRegisterChartPropertyEditors();
