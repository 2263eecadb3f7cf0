#pragma once
// The designer's editors of the properties that link a report object to its data:
// a report cube of the same report, or an application slice-grid or chart provider
// by user name. Each offers the names it may take; an empty name clears the link,
// and a name that finds nothing raises "Valor no válido".

#include "platform/report/PropertyEditor.h"

class TtvxpCubeProperty : public TrpxPropertyEditor {
public:
    using TrpxPropertyEditor::TrpxPropertyEditor;
    int GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues(QStringList &AValues) const override;
    void SetValue(const QString &AValue) override;
};

class TtvxpSliceGridProviderProperty : public TrpxPropertyEditor {
public:
    using TrpxPropertyEditor::TrpxPropertyEditor;
    int GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues(QStringList &AValues) const override;
    void SetValue(const QString &AValue) override;
};

class TtvxpChartProviderProperty : public TrpxPropertyEditor {
public:
    using TrpxPropertyEditor::TrpxPropertyEditor;
    int GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues(QStringList &AValues) const override;
    void SetValue(const QString &AValue) override;
};

// Registers the editors of report cubes and slice-grid providers and the cross-tab's
// linking properties; the chart's: the chart-provider editor and the chart object's links.
// Each after the classes whose properties it names.
void tvxpRegisterPropertyEditors();
void tvxpRegisterChartPropertyEditors();
