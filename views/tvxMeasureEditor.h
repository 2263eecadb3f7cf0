#pragma once
// The measure editor: every property of one measure on five pages (general, totals,
// filtering, highlight rules, display format). It works on its own copies until OK or
// Apply; only a script procedure created by a double click reaches the slice at once.

#include "views/tvxPagedEditorForm.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class TtvxCustomHighlights;
class TtvxFormatEditorFrame;
class TtvxMeasureField;
class TtvxNotifyingCombo;
class TtvxRadioGroupBox;
class TtvxSlice;
class TtvxUnlimitedSpinEdit;
class TStrings;

class TtvxMeasureEditorForm : public TtvxPagedEditorForm {
public:
    explicit TtvxMeasureEditorForm(QWidget *AOwner = nullptr);
    ~TtvxMeasureEditorForm() override;

    // Shows the form on page PageIndex; on OK applies and answers true. The form frees
    // itself once it has closed.
    bool Execute(TtvxSlice *ASlice, TtvxMeasureField *AMeasure, int PageIndex);
    // Writes every page into the measure in one recomputation (OK and Apply).
    void ApplyChanges() override;

    QWidget *PageGeneral, *PageTotals, *PageFiltering, *PageStyle, *PageFormat;
    // General
    QLabel *lblName, *lblCaption, *lblAggregate, *lblBaseField, *lblFunction, *lblOrder;
    QLineEdit *edName, *edCaption;
    QComboBox *cbAggregate, *cbBaseField;
    TtvxNotifyingCombo *cbScriptFunction;
    TtvxUnlimitedSpinEdit *edOrder;
    QCheckBox *cbCalcAllCells;
    // Totals
    QCheckBox *cbUseDifferentAggregateForTotals;
    QLabel *lblAggregateTotal, *lblFunctionTotal, *lblOrderTotal, *lblDefaultTotalPosition;
    QComboBox *cbAggregateForTotals, *cbDefaultTotalPosition;
    TtvxNotifyingCombo *cbScriptFunctionTotal;
    TtvxUnlimitedSpinEdit *edOrderTotal;
    QCheckBox *cbCalcAllCellsTotal, *cbCalcTotalsOnTotals, *cbUseXAxisTotalsAsBase;
    TtvxRadioGroupBox *rbTotalsConflictResolving;
    // Filtering
    QLabel *lblFilterFunction;
    TtvxNotifyingCombo *cbFilterFunction;
    // Style
    QToolBar *tbStyles;
    QAction *actAdd, *actEdit, *actDelete, *actMoveUp, *actMoveDown;
    QHeaderView *hdStyles;
    QListWidget *lbStyles;
    // Format
    TtvxFormatEditorFrame *FormatFrame;

    // The working copy of the measure's highlight rules, and the one selected (-1 none).
    TtvxCustomHighlights *HighlightRules() const { return FHighlightRules.get(); }
    int SelectedHighlight() const { return FSelectedHighlight; }
    void SelectRule(int AIndex);

private:
    void BuildGeneralPage();
    void BuildTotalsPage();
    void BuildFilteringPage();
    void BuildStylePage();
    void SetTexts();
    void LoadFromMeasure();
    void GeneralEnabling();
    void TotalsEnabling();
    // The handler signature the combo's procedures have.
    QString SignatureOf(const TtvxNotifyingCombo *ACombo) const;
    void FillProcedures(TtvxNotifyingCombo *ACombo);
    // The combo lists the script's procedures when dropped down and opens the
    // procedure named "<measure>ASuffix" in the formula editor on a double click.
    void WireProcedureCombo(TtvxNotifyingCombo *ACombo, const QString &ASuffix);
    void EditProcedure(TtvxNotifyingCombo *ACombo, const QString &ASuffix);
    // The name of the procedure a double click makes for the measure (see the .cpp).
    QString NewProcedureName(const TStrings &AScript, const QString &ASuffix, const QString &ASignature) const;

    // The Style page's rule list (tvxMeasureEditorRules.cpp).
    void BindRuleList();
    void LoadRules(const TtvxCustomHighlights *ARules);
    void RefillRules();
    void UpdateRuleActions();
    void AddRule();
    void EditRule();
    void DeleteRule();
    void MoveRule(int ADelta);

    TtvxSlice *FSlice = nullptr;          // not owned
    TtvxMeasureField *FMeasure = nullptr; // not owned
    std::unique_ptr<TtvxCustomHighlights> FHighlightRules;
    int FSelectedHighlight = -2;          // -2 before the first load
    bool FBlockUpdate = false;            // the form moves the list's selection itself
};
