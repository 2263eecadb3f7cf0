/*
 * Builds the five pages of a paged editor form, loads one measure into the controls, keeps each
 * page's enabling in step with its aggregate choice, and writes every control back in
 * ApplyChanges. Execute must set the slice and measure first, and SetTexts must run before
 * LoadFromMeasure, because SetTexts fills the aggregate combos and LoadFromMeasure then selects
 * their indexes. An aggregate combo position p stands for TtvxAgrFunc value p + 1 throughout. The
 * three procedure combos list the script's procedures on drop-down. On a double click they create
 * or open a procedure, naming a new one through NewProcedureName.
 */
#include "views/tvxMeasureEditor.h"

#include "views/tvxDialogControls.h"
#include "views/tvxDialogTexts.h"
#include "views/tvxFormatEditorFrame.h"
#include "views/tvxFormulaEditor.h"

#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceField.h"

#include "engine/tvxFormats.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Positions are shifted by one to aggregate values before comparing. A position of -1 (no
// selection) becomes 0 and matches neither aggregate.
bool isScriptAggregate(int APosition)
{
    const int f = APosition + 1;
    return f == af_Func || f == af_FormulaDetail;
}

// Only af_Func offers the all-cells option; af_FormulaDetail is a script aggregate without it.
bool isAllCellsAggregate(int APosition)
{
    return APosition + 1 == af_Func;
}

// A page whose rows are a label and its control.
QGridLayout *pageGrid(QWidget *APage)
{
    auto *grid = new QGridLayout(APage);
    // The control column takes the spare width, while labels keep their natural size.
    grid->setColumnStretch(1, 1);
    return grid;
}

void addRow(QGridLayout *AGrid, QWidget *ALabel, QWidget *AControl)
{
    const int row = AGrid->rowCount();
    if (ALabel)
        AGrid->addWidget(ALabel, row, 0);
    // A control without a label starts in column 0 and spans both columns.
    AGrid->addWidget(AControl, row, ALabel ? 1 : 0, 1, ALabel ? 1 : 2);
}

template <class T>
T *named(T *AWidget, const char *AName)
{
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

} // namespace

TtvxMeasureEditorForm::TtvxMeasureEditorForm(QWidget *AOwner) : TtvxPagedEditorForm(AOwner)
{
    // The page order must match the pageKeys order in SetTexts and the PageIndex that callers pass
    // to Execute.
    PageGeneral = AddPage("PageGeneral");
    PageTotals = AddPage("PageTotals");
    PageFiltering = AddPage("PageFiltering");
    PageStyle = AddPage("PageStyle");
    PageFormat = AddPage("PageFormat");
    BuildGeneralPage();
    BuildTotalsPage();
    BuildFilteringPage();
    BuildStylePage();
    FormatFrame = new TtvxFormatEditorFrame(PageFormat);
    (new QVBoxLayout(PageFormat))->addWidget(FormatFrame);
}

TtvxMeasureEditorForm::~TtvxMeasureEditorForm() = default;

// --- pages ---

void TtvxMeasureEditorForm::BuildGeneralPage()
{
    QGridLayout *g = pageGrid(PageGeneral);
    lblName = new QLabel(PageGeneral);
    edName = named(new QLineEdit(PageGeneral), "edName");
    lblCaption = new QLabel(PageGeneral);
    edCaption = named(new QLineEdit(PageGeneral), "edCaption");
    lblAggregate = new QLabel(PageGeneral);
    cbAggregate = named(new QComboBox(PageGeneral), "cbAggregate");
    lblBaseField = new QLabel(PageGeneral);
    cbBaseField = named(new QComboBox(PageGeneral), "cbBaseField");
    lblFunction = new QLabel(PageGeneral);
    cbScriptFunction = named(new TtvxNotifyingCombo(PageGeneral), "cbScriptFunction");
    lblOrder = new QLabel(PageGeneral);
    edOrder = named(new TtvxUnlimitedSpinEdit(PageGeneral), "edOrder");
    cbCalcAllCells = named(new QCheckBox(PageGeneral), "cbCalcAllCells");
    addRow(g, lblName, edName);
    addRow(g, lblCaption, edCaption);
    addRow(g, lblAggregate, cbAggregate);
    addRow(g, lblBaseField, cbBaseField);
    addRow(g, lblFunction, cbScriptFunction);
    addRow(g, lblOrder, edOrder);
    addRow(g, nullptr, cbCalcAllCells);
    // An empty stretching row after the last one keeps the rows packed at the top.
    g->setRowStretch(g->rowCount(), 1);
    // This fires on programmatic index changes too. SetTexts blocks it while refilling the combo,
    // and LoadFromMeasure calls GeneralEnabling itself afterwards.
    connect(cbAggregate, &QComboBox::currentIndexChanged, this, [this] { GeneralEnabling(); });
    WireProcedureCombo(cbScriptFunction, QStringLiteral("OnGetValue"));
}

void TtvxMeasureEditorForm::WireProcedureCombo(TtvxNotifyingCombo *ACombo, const QString &ASuffix)
{
    // The list is rebuilt at every drop-down, so it reflects the script as it is then.
    ACombo->OnDropDown = [this, ACombo] { FillProcedures(ACombo); };
    ACombo->OnDblClick = [this, ACombo, ASuffix] {
        // The outer lambda holds its own copy of ASuffix, and the inner lambda refers to that
        // copy.
        ShowingErrors([this, ACombo, &ASuffix] { EditProcedure(ACombo, ASuffix); });
    };
}

void TtvxMeasureEditorForm::BuildTotalsPage()
{
    QGridLayout *g = pageGrid(PageTotals);
    cbUseDifferentAggregateForTotals = named(new QCheckBox(PageTotals), "cbUseDifferentAggregateForTotals");
    lblAggregateTotal = new QLabel(PageTotals);
    cbAggregateForTotals = named(new QComboBox(PageTotals), "cbAggregateForTotals");
    lblFunctionTotal = new QLabel(PageTotals);
    cbScriptFunctionTotal = named(new TtvxNotifyingCombo(PageTotals), "cbScriptFunctionTotal");
    lblOrderTotal = new QLabel(PageTotals);
    edOrderTotal = named(new TtvxUnlimitedSpinEdit(PageTotals), "edOrderTotal");
    cbCalcAllCellsTotal = named(new QCheckBox(PageTotals), "cbCalcAllCellsTotal");
    cbCalcTotalsOnTotals = named(new QCheckBox(PageTotals), "cbCalcTotalsOnTotals");
    cbUseXAxisTotalsAsBase = named(new QCheckBox(PageTotals), "cbUseXAxisTotalsAsBase");
    rbTotalsConflictResolving = named(new TtvxRadioGroupBox(PageTotals), "rbTotalsConflictResolving");
    lblDefaultTotalPosition = new QLabel(PageTotals);
    cbDefaultTotalPosition = named(new QComboBox(PageTotals), "cbDefaultTotalPosition");
    addRow(g, nullptr, cbUseDifferentAggregateForTotals);
    addRow(g, lblAggregateTotal, cbAggregateForTotals);
    addRow(g, lblFunctionTotal, cbScriptFunctionTotal);
    addRow(g, lblOrderTotal, edOrderTotal);
    addRow(g, nullptr, cbCalcAllCellsTotal);
    addRow(g, nullptr, cbCalcTotalsOnTotals);
    addRow(g, nullptr, cbUseXAxisTotalsAsBase);
    addRow(g, nullptr, rbTotalsConflictResolving);
    addRow(g, lblDefaultTotalPosition, cbDefaultTotalPosition);
    g->setRowStretch(g->rowCount(), 1);
    // The clicked signal does not fire on setChecked, so LoadFromMeasure calls TotalsEnabling
    // itself.
    connect(cbUseDifferentAggregateForTotals, &QCheckBox::clicked, this, [this] { TotalsEnabling(); });
    connect(cbAggregateForTotals, &QComboBox::currentIndexChanged, this, [this] { TotalsEnabling(); });
    // For the same reason, LoadFromMeasure sets the initial enabled state of
    // cbUseXAxisTotalsAsBase from the stored flag.
    connect(cbCalcTotalsOnTotals, &QCheckBox::clicked, this,
            [this] { cbUseXAxisTotalsAsBase->setEnabled(cbCalcTotalsOnTotals->isChecked()); });
    WireProcedureCombo(cbScriptFunctionTotal, QStringLiteral("OnGetTotalValue"));
}

void TtvxMeasureEditorForm::BuildFilteringPage()
{
    QGridLayout *g = pageGrid(PageFiltering);
    lblFilterFunction = new QLabel(PageFiltering);
    cbFilterFunction = named(new TtvxNotifyingCombo(PageFiltering), "cbFilterFunction");
    addRow(g, lblFilterFunction, cbFilterFunction);
    g->setRowStretch(g->rowCount(), 1);
    WireProcedureCombo(cbFilterFunction, QStringLiteral("OnFilter"));
}

void TtvxMeasureEditorForm::BuildStylePage()
{
    auto *v = new QVBoxLayout(PageStyle);
    tbStyles = named(new QToolBar(PageStyle), "tbStyles");
    tbStyles->setIconSize(QSize(16, 16));
    actAdd = tbStyles->addAction(QString());
    actEdit = tbStyles->addAction(QString());
    tbStyles->addSeparator();
    actDelete = tbStyles->addAction(QString());
    actMoveUp = tbStyles->addAction(QString());
    actMoveDown = tbStyles->addAction(QString());
    hdStyles = named(new QHeaderView(Qt::Horizontal, PageStyle), "hdStyles");
    // A bare QHeaderView draws sections only from a model. Its two columns get their captions in
    // SetTexts.
    hdStyles->setModel(new QStandardItemModel(0, 2, hdStyles));
    hdStyles->setSectionResizeMode(0, QHeaderView::Fixed);
    hdStyles->resizeSection(0, 250);
    hdStyles->setStretchLastSection(true);
    // The height follows the font, plus 10 pixels of padding.
    hdStyles->setFixedHeight(hdStyles->fontMetrics().height() + 10);
    lbStyles = named(new QListWidget(PageStyle), "lbStyles");
    v->addWidget(tbStyles);
    v->addWidget(hdStyles);
    v->addWidget(lbStyles, 1);
    BindRuleList();
}

// --- texts ---

void TtvxMeasureEditorForm::SetTexts()
{
    // This reads FMeasure, so it needs Execute to have set the measure first.
    SetCommonTexts("sMeasureEditor", FMeasure->StoredCaption(), FMeasure->Name());
    // Indexed by page position, with five keys for the five pages added in the constructor.
    const char *pageKeys[] = {"sGeneral", "sTotals", "sFiltering", "sDataMarker", "sDisplayFormat"};
    for (int i = 0; i < Pages->count(); ++i)
        Pages->setTabText(i, tvxText(pageKeys[i]));
    lblName->setText(tvxLabelText("sName"));
    lblCaption->setText(tvxLabelText("sCaption"));
    lblBaseField->setText(tvxLabelText("sBaseField"));
    for (QLabel *l : {lblFunction, lblFunctionTotal, lblFilterFunction})
        l->setText(tvxLabelText("sFunction"));
    for (QLabel *l : {lblOrder, lblOrderTotal})
        l->setText(tvxLabelText("sOrder"));
    lblDefaultTotalPosition->setText(tvxLabelText("sTotalPosition"));
    // This text already ends with its colon.
    for (QLabel *l : {lblAggregate, lblAggregateTotal})
        l->setText(tvxText("sAggregate"));
    cbCalcAllCells->setText(tvxText("sCalcAllCells"));
    cbCalcAllCellsTotal->setText(tvxText("sCalcAllCells"));
    cbUseDifferentAggregateForTotals->setText(tvxText("sUseDifferentAggregateForTotals"));
    cbCalcTotalsOnTotals->setText(tvxText("sCalcTotalsOnTotals"));
    cbUseXAxisTotalsAsBase->setText(tvxText("sUseXAxisTotalsAsBase"));
    rbTotalsConflictResolving->setTitle(tvxText("sTotalsConflictResolving"));
    rbTotalsConflictResolving->SetItems({tvxText("sEmptyCell"), tvxText("sUseXAxisTotal"), tvxText("sUseYAxisTotal")});
    cbDefaultTotalPosition->clear();
    cbDefaultTotalPosition->addItems({tvxText("sBefore"), tvxText("sAfter"), tvxText("sHide")});
    // The model installed in BuildStylePage is a QStandardItemModel.
    auto *header = static_cast<QStandardItemModel *>(hdStyles->model());
    header->setHorizontalHeaderLabels({tvxText("sRule"), tvxText("sStyle")});
    const std::pair<QAction *, const char *> hints[] = {
        {actAdd, "sAdd"}, {actEdit, "sEditBtn"}, {actDelete, "sDelete"}, {actMoveUp, "sMoveUp"}, {actMoveDown, "sMoveDown"}};
    for (const auto &[action, key] : hints) {
        action->setText(tvxText(key));
        action->setToolTip(tvxText(key));
    }
    // The numbers are indexes into the highlights image list.
    const std::pair<QAction *, int> images[] = {{actAdd, 0}, {actEdit, 4}, {actDelete, 1}, {actMoveUp, 2}, {actMoveDown, 3}};
    for (const auto &[action, image] : images)
        action->setIcon(tvxImageIcon(GetResources()->HighlightsImages(), image));
    for (QComboBox *c : {cbAggregate, cbAggregateForTotals}) {
        // Clearing and refilling would otherwise emit currentIndexChanged and run the enabling
        // code against a half-filled combo. LoadFromMeasure selects the real index afterwards.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(tvxAggregateCaptions());
    }
}

// --- loading ---

bool TtvxMeasureEditorForm::Execute(TtvxSlice *ASlice, TtvxMeasureField *AMeasure, int PageIndex)
{
    FSlice = ASlice;
    FMeasure = AMeasure;
    SetTexts();
    LoadFromMeasure();
    // Execute must run after SetTexts and LoadFromMeasure, so the dialog opens already filled.
    return RunModal(PageIndex);
}

void TtvxMeasureEditorForm::LoadFromMeasure()
{
    const TtvxMeasureField *m = FMeasure;
    edName->setText(m->Name());
    edCaption->setText(m->StoredCaption());
    // The stored aggregate value 1 maps to position 0.
    cbAggregate->setCurrentIndex(int(m->AgrFunc()) - 1);
    cbBaseField->clear();
    for (int i = 0; i < FSlice->GetSliceFieldCount(); ++i)
        cbBaseField->addItem(FSlice->GetSliceField(i)->Caption());
    // If the measure's slice field is not in the slice, field stays -1 and the combo shows no
    // selection.
    int field = -1;
    for (int i = 0; i < FSlice->GetSliceFieldCount(); ++i)
        if (FSlice->GetSliceField(i) == m->SliceField())
            field = i;
    cbBaseField->setCurrentIndex(field);
    cbScriptFunction->setEditText(m->ScriptFunction());
    edOrder->setValue(m->ScriptOrder());
    cbCalcAllCells->setChecked(m->CalcAllCells());
    // The index may not have changed, and then no signal fires, so the enabling is applied
    // explicitly.
    GeneralEnabling();

    cbUseDifferentAggregateForTotals->setChecked(m->UseDifferentAggForTotals());
    cbAggregateForTotals->setCurrentIndex(int(m->AgrFuncForTotals()) - 1);
    cbScriptFunctionTotal->setEditText(m->ScriptFunctionForTotals());
    edOrderTotal->setValue(m->ScriptOrderForTotals());
    cbCalcAllCellsTotal->setChecked(m->CalcAllCellsForTotals());
    cbCalcTotalsOnTotals->setChecked(m->CalcTotalsOnTotals());
    cbUseXAxisTotalsAsBase->setChecked(m->UseXAxisTotalsAsBase());
    // This follows the same rule as the clicked handler in BuildTotalsPage.
    cbUseXAxisTotalsAsBase->setEnabled(m->CalcTotalsOnTotals());
    rbTotalsConflictResolving->SetItemIndex(m->ConflictResolve());
    cbDefaultTotalPosition->setCurrentIndex(m->DefaultTotalPosition());
    TotalsEnabling();

    cbFilterFunction->setEditText(m->FilterScriptFunction());
    FormatFrame->SetFormat(m->DisplayFormat());
    LoadRules(m->Highlights());
}

// --- enabling ---

void TtvxMeasureEditorForm::GeneralEnabling()
{
    // No selection (-1) counts as a non-script aggregate, so the base field stays enabled.
    const int position = cbAggregate->currentIndex();
    const bool script = isScriptAggregate(position);
    for (QWidget *w : {static_cast<QWidget *>(lblFunction), static_cast<QWidget *>(cbScriptFunction),
                       static_cast<QWidget *>(lblOrder), static_cast<QWidget *>(edOrder)})
        w->setEnabled(script);
    lblBaseField->setEnabled(!script);
    cbBaseField->setEnabled(!script);
    cbCalcAllCells->setEnabled(isAllCellsAggregate(position));
}

void TtvxMeasureEditorForm::TotalsEnabling()
{
    const bool different = cbUseDifferentAggregateForTotals->isChecked();
    const int position = cbAggregateForTotals->currentIndex();
    cbAggregateForTotals->setEnabled(different);
    // Unless the totals use a different aggregate, the totals script controls stay disabled,
    // whatever that combo shows.
    const bool script = different && isScriptAggregate(position);
    for (QWidget *w : {static_cast<QWidget *>(lblFunctionTotal), static_cast<QWidget *>(cbScriptFunctionTotal),
                       static_cast<QWidget *>(lblOrderTotal), static_cast<QWidget *>(edOrderTotal)})
        w->setEnabled(script);
    cbCalcAllCellsTotal->setEnabled(different && isAllCellsAggregate(position));
}

// --- applying ---

void TtvxMeasureEditorForm::ApplyChanges()
{
    TtvxMeasureField *m = FMeasure;
    // Every setter below runs between BeginUpdate and EndUpdate.
    m->BeginUpdate();
    m->SetName(edName->text());
    m->SetCaption(edCaption->text());
    const int position = cbAggregate->currentIndex();
    m->SetAgrFunc(TtvxAgrFunc(position + 1));
    // A script aggregate drops the base field. Otherwise the script function is emptied and the
    // order set to -1, so only one source remains stored.
    if (isScriptAggregate(position)) {
        m->SetSliceField(nullptr);
        m->SetScriptFunction(cbScriptFunction->currentText());
        m->SetScriptOrder(edOrder->value());
        // A checked box left over from an earlier af_Func choice is stored as false for any other
        // aggregate.
        m->SetCalcAllCells(isAllCellsAggregate(position) && cbCalcAllCells->isChecked());
    } else {
        const int field = cbBaseField->currentIndex();
        // No selection stores a null field.
        m->SetSliceField(field >= 0 ? FSlice->GetSliceField(field) : nullptr);
        m->SetScriptFunction(QString());
        m->SetScriptOrder(-1);
        m->SetCalcAllCells(false);
    }

    m->SetUseDifferentAggForTotals(cbUseDifferentAggregateForTotals->isChecked());
    const int totalPosition = cbAggregateForTotals->currentIndex();
    m->SetAgrFuncForTotals(TtvxAgrFunc(totalPosition + 1));
    if (isScriptAggregate(totalPosition)) {
        m->SetScriptFunctionForTotals(cbScriptFunctionTotal->currentText());
        m->SetScriptOrderForTotals(edOrderTotal->value());
        m->SetCalcAllCellsForTotals(isAllCellsAggregate(totalPosition) && cbCalcAllCellsTotal->isChecked());
    } else {
        m->SetScriptFunctionForTotals(QString());
        m->SetScriptOrderForTotals(-1);
        m->SetCalcAllCellsForTotals(false);
    }
    m->SetCalcTotalsOnTotals(cbCalcTotalsOnTotals->isChecked());
    // The X-axis flag is stored as true only while totals on totals is checked.
    m->SetUseXAxisTotalsAsBase(cbCalcTotalsOnTotals->isChecked() && cbUseXAxisTotalsAsBase->isChecked());
    // qMax turns no selection (-1) into the first enum value.
    m->SetConflictResolve(TtvxTotalsConflictResolve(qMax(0, rbTotalsConflictResolving->ItemIndex())));
    m->SetDefaultTotalPosition(TtvxTotalPosition(qMax(0, cbDefaultTotalPosition->currentIndex())));

    m->SetFilterScriptFunction(cbFilterFunction->currentText());
    m->SetDisplayFormat(FormatFrame->Format());
    m->SetHighlights(FHighlightRules.get());
    m->EndUpdate();
}

// --- script procedures ---

QString TtvxMeasureEditorForm::SignatureOf(const TtvxNotifyingCombo *ACombo) const
{
    // The filter combo always lists procedures of the tvxGetValue signature. Both value combos
    // switch to tvxGetValue2 when the general aggregate is af_FormulaDetail.
    if (ACombo != cbFilterFunction && cbAggregate->currentIndex() + 1 == af_FormulaDetail)
        return tvxGetValue2;
    return tvxGetValue;
}

void TtvxMeasureEditorForm::FillProcedures(TtvxNotifyingCombo *ACombo)
{
    TStringList names;
    // Without a script the combo is simply emptied.
    if (const TStrings *script = FSlice->GetScript())
        ListScriptProcedures(*script, FSlice->GetScriptLanguage(), SignatureOf(ACombo), names);
    ACombo->clear();
    for (int i = 0; i < names.Count(); ++i)
        ACombo->addItem(names.Strings(i));
}

void TtvxMeasureEditorForm::EditProcedure(TtvxNotifyingCombo *ACombo, const QString &ASuffix)
{
    TStrings *script = FSlice->GetScript();
    if (!script)
        return;
    const QString language = FSlice->GetScriptLanguage();
    const QString signature = SignatureOf(ACombo);
    int line;
    if (!ACombo->currentText().isEmpty()) {
        // The editor opens three lines past the position where the named procedure is found.
        line = FindScriptProcedure(*script, language, ACombo->currentText(), signature) + 3;
    } else {
        const QString name = NewProcedureName(*script, ASuffix, signature);
        // The new name goes into the combo, so OK or Apply stores it on the measure.
        ACombo->setEditText(name);
        const int found = FindScriptProcedure(*script, language, name, signature);
        // Raises the "main block not found" text when the script has none: no editor then.
        line = found >= 0 ? found + 3 : AddScriptProcedure(*script, language, signature, name);
    }
    // The editor is parented to the form and edits the slice's script directly, not a copy.
    auto *editor = new TtvxfsFormulaEditor(this);
    editor->SetScriptComponent(FSlice);
    editor->Edit(line);
}

// The measure's name kept to identifier characters, then the suffix: "Ventas 2024" makes
// "Ventas2024OnGetValue", which the script compiles. The name is numbered on (2, 3...) while
// another measure calls a procedure of that name or the script holds it as anything but a
// procedure of this signature, so that neither a second measure's procedure nor any other name is
// taken or declared twice. The measure's own procedure of this signature is used again.
QString TtvxMeasureEditorForm::NewProcedureName(const TStrings &AScript, const QString &ASuffix,
                                                const QString &ASignature) const
{
    const TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
    auto calledByAnother = [this, measures](const QString &AName) {
        for (int i = 0; i < measures->Count(); ++i) {
            const TtvxMeasureField *m = measures->GetMeasure(i);
            if (m == FMeasure)
                continue;
            // All three handler slots of every other measure are compared, ignoring case.
            for (const QString &called : {m->ScriptFunction(), m->ScriptFunctionForTotals(), m->FilterScriptFunction()})
                if (called.compare(AName, Qt::CaseInsensitive) == 0)
                    return true;
        }
        return false;
    };
    const QString language = FSlice->GetScriptLanguage();
    // The name is taken from the edit box, so a rename not yet applied already shapes the
    // procedure name.
    const QString base = ScriptIdentifierOf(edName->text() + ASuffix);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QString::number(n);
        // If another measure calls "VentasOnGetValue", the next try is "VentasOnGetValue2".
        if (calledByAnother(name))
            continue;
        // A name is accepted when the script already holds a procedure of this signature under it,
        // which is then reused, or when the script does not mention the name at all.
        if (FindScriptProcedure(AScript, language, name, ASignature) >= 0 || !ScriptMentions(AScript, name))
            return name;
    }
}
