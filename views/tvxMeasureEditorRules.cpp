// The measure editor's Style page: the measure's highlight rules in the order they apply,
// each drawn as its description and an example, edited one at a time in the highlight
// rule editor. The page works on a copy of the rules until OK or Apply.
#include "views/tvxMeasureEditor.h"

#include "views/tvxDialogTexts.h"
#include "views/tvxHighlightRuleEditor.h"

#include "slice/tvxHighlights.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The description column runs from x 0 to 250 of the viewport. The example starts 5 pixels right
// of that column and is inset 5 pixels from the row's top, right and bottom. Every row is 32
// pixels tall.
constexpr int kRuleColumnWidth = 250, kRuleRowHeight = 32, kExampleInset = 5;

// An entry: the rule's description centred in the first column, its example in the rest.
class TtvxRuleListDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the live working collection and draws from the rule at the item's row
    // index, so list rows must stay one-to-one with rule indices.
    TtvxRuleListDelegate(const TtvxCustomHighlights *ARules, QObject *AParent)
        : QStyledItemDelegate(AParent), FRules(ARules)
    {
    }
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        const bool selected = AOption.state & QStyle::State_Selected;
        APainter->fillRect(AOption.rect, selected ? AOption.palette.highlight() : AOption.palette.base());
        // A row with no matching rule gets only its background, so painting never indexes past the
        // end of the collection.
        if (AIndex.row() >= FRules->Count())
            return;
        const TtvxCustomHighlight *rule = FRules->Items(AIndex.row());
        const QRect r = AOption.rect;
        APainter->setPen(selected ? AOption.palette.highlightedText().color() : AOption.palette.text().color());
        // The text rectangle ends at x 250 however far the row is indented, because its width is
        // 250 minus the row's left edge.
        APainter->drawText(QRect(r.left(), r.top(), kRuleColumnWidth - r.left(), r.height()), Qt::AlignCenter,
                           rule->AsString());
        // For a row whose top is 64, right() is 599 and height is 32, bottom() is 95, so the
        // example is TRect(255, 69, 595, 91).
        const TRect example(kRuleColumnWidth + kExampleInset, r.top() + kExampleInset, r.right() + 1 - kExampleInset,
                            r.bottom() + 1 - kExampleInset);
        // A list narrower than the first column leaves no room for the example, so nothing is
        // drawn there.
        if (example.Right > example.Left && example.Bottom > example.Top) {
            TCanvas canvas(APainter);
            rule->DrawExample(canvas, example);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &) const override
    {
        // Only the height is fixed; the width follows whatever the view offers.
        return QSize(AOption.rect.width(), kRuleRowHeight);
    }

private:
    const TtvxCustomHighlights *FRules; // not owned
};

// A copy of the rule in a collection, of the rule's own class.
TtvxCustomHighlight *addCopy(TtvxCustomHighlights &ARules, const TtvxCustomHighlight *ARule)
{
    // The rule's class name must be one that FindHighlightClass resolves, because its result is
    // dereferenced to create the item.
    TtvxCustomHighlight *copy = ARules.Add(*FindHighlightClass(ARule->ClassName()));
    copy->Assign(ARule);
    return copy;
}

} // namespace

// Creates the working collection that every other rule method dereferences, so it must run before
// LoadRules.
void TtvxMeasureEditorForm::BindRuleList()
{
    FHighlightRules = std::make_unique<TtvxCustomHighlights>();
    // List items hold no text and the delegate draws straight from the collection, so any change
    // to the collection only needs a viewport repaint.
    FHighlightRules->OnChange = [this](TObject *) { lbStyles->viewport()->update(); };
    lbStyles->setItemDelegate(new TtvxRuleListDelegate(FHighlightRules.get(), lbStyles));
    // FBlockUpdate is raised around clear() and setCurrentRow() calls made by this code, so only a
    // row change made by the user reaches SelectRule.
    connect(lbStyles, &QListWidget::currentRowChanged, this, [this](int ARow) {
        if (!FBlockUpdate)
            SelectRule(ARow);
    });
    connect(lbStyles, &QListWidget::itemDoubleClicked, this, [this] { EditRule(); });
    connect(actAdd, &QAction::triggered, this, [this] { AddRule(); });
    connect(actEdit, &QAction::triggered, this, [this] { EditRule(); });
    connect(actDelete, &QAction::triggered, this, [this] { DeleteRule(); });
    connect(actMoveUp, &QAction::triggered, this, [this] { MoveRule(-1); });
    connect(actMoveDown, &QAction::triggered, this, [this] { MoveRule(1); });
}

void TtvxMeasureEditorForm::LoadRules(const TtvxCustomHighlights *ARules)
{
    // Replaces the working copy's contents with the given rules, rebuilds the list, and selects
    // the first rule, or none when there are no rules.
    FHighlightRules->Assign(ARules);
    RefillRules();
    SelectRule(FHighlightRules->Count() > 0 ? 0 : -1);
}

void TtvxMeasureEditorForm::RefillRules()
{
    // Clearing and refilling the list emits row changes, and the flag keeps them from altering
    // FSelectedHighlight. The old selection comes back if it is still in range; otherwise there is
    // no current row, and FSelectedHighlight itself is left as it was.
    FBlockUpdate = true;
    lbStyles->clear();
    for (int i = 0; i < FHighlightRules->Count(); ++i)
        lbStyles->addItem(QString());
    lbStyles->setCurrentRow(FSelectedHighlight >= 0 && FSelectedHighlight < lbStyles->count() ? FSelectedHighlight
                                                                                             : -1);
    FBlockUpdate = false;
    UpdateRuleActions();
}

void TtvxMeasureEditorForm::SelectRule(int AIndex)
{
    // Only a new index moves the list's current row, but the actions are refreshed in every case.
    if (AIndex != FSelectedHighlight) {
        FBlockUpdate = true;
        FSelectedHighlight = AIndex;
        lbStyles->setCurrentRow(AIndex);
        FBlockUpdate = false;
    }
    UpdateRuleActions();
}

void TtvxMeasureEditorForm::UpdateRuleActions()
{
    // Move Up needs a rule above and Move Down needs a rule below. With three rules and index 2
    // selected, Down is disabled because 2 < 2 is false.
    const bool selected = FSelectedHighlight >= 0 && FSelectedHighlight < FHighlightRules->Count();
    actEdit->setEnabled(selected);
    actDelete->setEnabled(selected);
    actMoveUp->setEnabled(selected && FSelectedHighlight > 0);
    actMoveDown->setEnabled(selected && FSelectedHighlight < FHighlightRules->Count() - 1);
}

void TtvxMeasureEditorForm::AddRule()
{
    // The dialog starts from a new rule of the first registered class. Execute hands back that
    // same object when nothing is to be added, and a different rule otherwise, which is copied
    // into the collection.
    const std::unique_ptr<TtvxCustomHighlight> fresh = HighlightClasses().front().Create(nullptr);
    const TtvxCustomHighlight *result = (new TtvxHighlightRuleEditorDialog(this))->Execute(fresh.get());
    if (result == fresh.get())
        return;
    addCopy(*FHighlightRules, result);
    RefillRules();
    // The new rule was appended, so it is the last one.
    SelectRule(FHighlightRules->Count() - 1);
}

void TtvxMeasureEditorForm::EditRule()
{
    if (FSelectedHighlight < 0 || FSelectedHighlight >= FHighlightRules->Count())
        return;
    TtvxCustomHighlight *rule = FHighlightRules->Items(FSelectedHighlight);
    const TtvxCustomHighlight *result = (new TtvxHighlightRuleEditorDialog(this))->Execute(rule);
    if (result == rule)
        return;
    // Assign cannot change a rule's class. So a same-class result is copied in place, and any
    // other class replaces the rule at the same index, with the changes batched between
    // BeginUpdate and EndUpdate.
    if (result->ClassName() == rule->ClassName()) {
        rule->Assign(result);
    } else {
        // A rule of another class takes the old one's place.
        FHighlightRules->BeginUpdate();
        FHighlightRules->Delete(FSelectedHighlight);
        addCopy(*FHighlightRules, result);
        // With four rules and index 1 edited: Delete leaves three, addCopy appends at index 3, and
        // Move(3, 1) puts the new rule back at index 1.
        FHighlightRules->Move(FHighlightRules->Count() - 1, FSelectedHighlight);
        FHighlightRules->EndUpdate();
        RefillRules();
    }
    lbStyles->viewport()->update();
}

void TtvxMeasureEditorForm::DeleteRule()
{
    if (FSelectedHighlight < 0 || FSelectedHighlight >= FHighlightRules->Count())
        return;
    if (MessageDlg(tvxText("sConfirmDelete"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const int deleted = FSelectedHighlight;
    FHighlightRules->Delete(deleted);
    // Setting -2 makes RefillRules select no row and guarantees that SelectRule(deleted - 1)
    // differs from it. Deleting index 0 thus ends with -1 applied, meaning no selection, and
    // deleting index 2 selects index 1.
    FSelectedHighlight = -2;
    RefillRules();
    SelectRule(deleted - 1);
}

void TtvxMeasureEditorForm::MoveRule(int ADelta)
{
    // With no selection, from is negative and nothing moves. RefillRules then restores the
    // selection at the rule's new position, because FSelectedHighlight is set to it first.
    const int from = FSelectedHighlight, to = from + ADelta;
    if (from < 0 || to < 0 || to >= FHighlightRules->Count())
        return;
    FHighlightRules->Move(from, to);
    FSelectedHighlight = to;
    RefillRules();
}
