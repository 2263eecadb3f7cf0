/*
 * Builds the highlight rule editor dialog. It has a column of radio buttons over stacked pages,
 * one per rule class with a registered frame, plus a checkable "apply to" list on the right.
 * ActivatePage keeps the radio, the stack and an event filter on the shown frame in step, and
 * FitToFrame resizes the dialog whenever that frame's size changes. Execute selects the rule's
 * page, loads it and the apply-to checks, and runs the dialog modally. It returns either the
 * original rule or the shown frame's copy with the chosen checks, and schedules the dialog's
 * deletion in every case.
 */
#include "views/tvxHighlightRuleEditor.h"

#include "views/tvxDialogTexts.h"
#include "views/tvxHighlightEditorFrame.h"

#include "slice/tvxHighlights.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Row i of the list maps to TtvxHighlightApplyToEnum(i) in Execute, so this order must follow the
// enum's ordinals.
const char *const kApplyToKeys[] = {"sToCells", "sToTotals", "sToGrandTotal"};
constexpr int kApplyToWidth = 142;
} // namespace

TtvxHighlightRuleEditorDialog::TtvxHighlightRuleEditorDialog(QWidget *AOwner) : QDialog(AOwner)
{
    setWindowTitle(tvxText("sHighlightRuleEditor"));
    Pages = new QStackedWidget(this);
    pApplyTo = new QWidget(this);
    pApplyTo->setFixedWidth(kApplyToWidth);
    // A header view over an empty one-column model serves only as a caption strip above the list.
    auto *header = new QHeaderView(Qt::Horizontal, pApplyTo);
    auto *model = new QStandardItemModel(0, 1, header);
    model->setHorizontalHeaderLabels({tvxText("sApplyTo")});
    header->setModel(model);
    header->setStretchLastSection(true);
    header->setFixedHeight(header->fontMetrics().height() + 10);
    clbApplyTo = new QListWidget(pApplyTo);
    for (const char *key : kApplyToKeys) {
        auto *item = new QListWidgetItem(tvxText(key), clbApplyTo);
        // Every item is made checkable and starts unchecked; Execute then sets each one from the
        // rule.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto *applyTo = new QVBoxLayout(pApplyTo);
    applyTo->setContentsMargins(0, 0, 0, 0);
    applyTo->setSpacing(0);
    applyTo->addWidget(header);
    applyTo->addWidget(clbApplyTo, 1);
    OkBtn = new QPushButton(tvxText("sOkBtn"), this);
    CancelBtn = new QPushButton(tvxText("sCancelBtn"), this);
    OkBtn->setDefault(true);
    // A date bound is read from what was typed; one that is no date is said
    // and keeps the editor open.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        if (TDateEdit::TakeTexts(this))
            done(mrOk);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto *left = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(pApplyTo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(6, 6, 6, 6);
    all->addLayout(top, 1);
    all->addLayout(buttons);

    // Classes without a registered frame are skipped in AddRulePage, so page count can be lower
    // than class count.
    for (const TtvxHighlightClass &c : HighlightClasses())
        AddRulePage(c.ClassName, c.GetCaptionForEditor ? c.GetCaptionForEditor() : c.ClassName);
    // The radios are added after all pages exist, so they stack above Pages in the left column in
    // page order.
    for (const TRuleRec &r : FRules)
        left->addWidget(r.Radio);
    left->addWidget(Pages, 1);
    resize(615 + 12, 415 + 12);
}

void TtvxHighlightRuleEditorDialog::AddRulePage(const QString &AClassName, const QString &ACaption)
{
    TtvxCustomHighlightEditorFrame *frame = CreateHighlightEditorFrame(AClassName, nullptr);
    if (!frame)
        return; // a class no frame edits has no page
    // FRules and Pages are appended together, so this index is both the rule record's position and
    // the stack page index that the radio's lambda activates.
    const int index = int(FRules.size());
    auto *radio = new QRadioButton(ACaption, this);
    auto *sheet = new QWidget;
    // The frame is created without a parent and then re-parented to the sheet that the stack owns.
    frame->setParent(sheet);
    frame->move(0, 0);
    Pages->addWidget(sheet);
    FRules.push_back({AClassName, radio, sheet, frame});
    connect(radio, &QRadioButton::clicked, this, [this, index] { ActivatePage(index); });
}

int TtvxHighlightRuleEditorDialog::ActivePage() const
{
    return Pages->currentIndex();
}

void TtvxHighlightRuleEditorDialog::ActivatePage(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FRules.size()))
        return;
    // Removing the filter from all frames and installing it only on the shown one means resizes of
    // hidden frames never refit the dialog.
    for (const TRuleRec &r : FRules)
        r.Frame->removeEventFilter(this);
    const TRuleRec &r = FRules[size_t(AIndex)];
    r.Radio->setChecked(true);
    Pages->setCurrentIndex(AIndex);
    r.Frame->installEventFilter(this);
    r.Frame->Prepare();
    FitToFrame();
}

void TtvxHighlightRuleEditorDialog::FitToFrame()
{
    // ActivePage is -1 when no page was added, and FitToFrame then leaves the dialog as it is.
    const int page = ActivePage();
    if (page < 0)
        return;
    const QSize frame = FRules[size_t(page)].Frame->size();
    Pages->setMinimumSize(frame);
    // Only the shown page asks for room.
    for (int i = 0; i < Pages->count(); ++i)
        Pages->widget(i)->setSizePolicy(i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                        i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The layout is activated first so that Pages->width() and height() reflect the new minimum
    // before the delta is taken. For example, with a frame 400 wide, Pages 300 wide and the dialog
    // 500 wide, the dialog becomes 600.
    layout()->activate();
    resize(width() + frame.width() - Pages->width(), height() + frame.height() - Pages->height());
}

bool TtvxHighlightRuleEditorDialog::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::Resize && ActivePage() >= 0 && AWatched == FRules[size_t(ActivePage())].Frame)
        FitToFrame();
    return QDialog::eventFilter(AWatched, AEvent);
}

TtvxCustomHighlight *TtvxHighlightRuleEditorDialog::Execute(TtvxCustomHighlight *ARule)
{
    // Falls back to page 0 when no page matches the rule's class; if several match, the last one
    // wins.
    int page = 0;
    for (size_t i = 0; i < FRules.size(); ++i)
        if (FRules[i].RuleClass == ARule->ClassName())
            page = int(i);
    // With no pages, ActivatePage's range check makes this call do nothing.
    ActivatePage(page);
    if (FRules.empty()) {
        deleteLater();
        return ARule;
    }
    TtvxCustomHighlightEditorFrame *frame = FRules[size_t(page)].Frame;
    // When the rule's class had no page, page 0 holds another class, so its frame keeps its own
    // rule and is not loaded from ARule.
    if (frame->GetHighlightClass() == ARule->ClassName())
        frame->SetHighlight(ARule);
    const TtvxHighlightApplyTo applyTo = ARule->ApplyTo();
    for (int i = 0; i < clbApplyTo->count(); ++i)
        clbApplyTo->item(i)->setCheckState(applyTo.Contains(TtvxHighlightApplyToEnum(i)) ? Qt::Checked
                                                                                          : Qt::Unchecked);
    // deleteLater only takes effect once the event loop runs again, so the list and frames are
    // still valid below.
    const bool ok = ExecModal(this) == mrOk;
    deleteLater();
    if (!ok)
        return ARule;
    TtvxHighlightApplyTo chosen;
    for (int i = 0; i < clbApplyTo->count(); ++i)
        if (clbApplyTo->item(i)->checkState() == Qt::Checked)
            chosen.Include(TtvxHighlightApplyToEnum(i));
    // The result comes from the page shown when OK was pressed, which may differ from the starting
    // page if the user switched radios.
    TtvxCustomHighlight *result = FRules[size_t(ActivePage())].Frame->Highlight();
    result->SetApplyTo(chosen);
    return result;
}
