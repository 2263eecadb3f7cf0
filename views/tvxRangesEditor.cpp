/*
 * A modal dialog that edits a TtvxRanges collection in place. It shows one range frame per range,
 * with an and/or row between each pair. The dialog hooks the collection's OnChange and rebuilds on
 * every change. Add, delete and operator edits therefore go to the collection first, and the
 * controls follow. Rebuild adds or removes frames and rows to match the count, resizes the dialog
 * and points each frame and row at its range and operator.
 */
#include "views/tvxRangesEditor.h"

#include "views/tvxDialogTexts.h"
#include "views/tvxRangeEditorFrame.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kBorder = 6;
} // namespace

// --- and/or row ---

TtvxRangeOperatorEditor::TtvxRangeOperatorEditor(QWidget *AOwner)
    : FPlaceHolder(new QWidget(AOwner)), FRadioAnd(new QRadioButton(tvxText("sAnd"), FPlaceHolder)),
      FRadioOr(new QRadioButton(tvxText("sOr"), FPlaceHolder)), FDelete(new QPushButton(tvxText("sDelete"), FPlaceHolder))
{
    // The row's widgets live on a placeholder created on the owner. The row object is not a widget
    // itself and deletes the placeholder in its destructor.
    auto *layout = new QHBoxLayout(FPlaceHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(FRadioAnd);
    layout->addWidget(FRadioOr);
    layout->addWidget(FDelete);
    // The Delete button is made as tall as a radio button, so Height gives the height of the whole
    // row.
    FDelete->setFixedHeight(FRadioAnd->sizeHint().height());
    auto changed = [this] {
        // A click is reported to OnChange unless SetValue is running.
        if (!FBlockChange && OnChange)
            OnChange(this);
    };
    QObject::connect(FRadioAnd, &QRadioButton::clicked, FPlaceHolder, changed);
    QObject::connect(FRadioOr, &QRadioButton::clicked, FPlaceHolder, changed);
    QObject::connect(FDelete, &QPushButton::clicked, FPlaceHolder, [this] {
        if (OnDelete)
            OnDelete(this);
    });
}

TtvxRangeOperatorEditor::~TtvxRangeOperatorEditor()
{
    delete FPlaceHolder;
}

void TtvxRangeOperatorEditor::PlaceTo(QWidget *AParent, int ALeft, int ATop)
{
    // Reparenting lets a row be built before it is placed, and adjustSize fits the placeholder to
    // its layout.
    FPlaceHolder->setParent(AParent);
    FPlaceHolder->adjustSize();
    FPlaceHolder->move(ALeft, ATop);
    FPlaceHolder->show();
}

TtvxRangeBinaryOperator TtvxRangeOperatorEditor::Value() const
{
    // Or is reported whenever And is not checked, including when neither button is.
    return FRadioAnd->isChecked() ? rboAnd : rboOr;
}

void TtvxRangeOperatorEditor::SetValue(TtvxRangeBinaryOperator AValue)
{
    FBlockChange = true;
    (AValue == rboAnd ? FRadioAnd : FRadioOr)->setChecked(true);
    FBlockChange = false;
}

int TtvxRangeOperatorEditor::Height() const
{
    return FRadioAnd->sizeHint().height();
}

// --- dialog ---

TtvxRangesEditor::TtvxRangesEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setWindowTitle(tvxText("sRangeEditor"));
    resize(200, 100);
    AddBtn = new QPushButton(tvxText("sAdd"), this);
    CancelBtn = new QPushButton(tvxText("sCancelBtn"), this);
    OkBtn = new QPushButton(tvxText("sOkBtn"), this);
    OkBtn->setDefault(true);
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        if (FRanges)
            FRanges->Add();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // A date bound is read from what was typed; one that is no date is said
    // and keeps the dialog open.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        if (TDateEdit::TakeTexts(this))
            done(mrOk);
    });
}

TtvxRangesEditor::~TtvxRangesEditor()
{
    // Detaching the handler stops the collection from calling Rebuild on a destroyed dialog.
    if (FRanges)
        FRanges->OnChange = nullptr;
    // Frees the rows and their placeholders while the dialog's child widgets still exist.
    FOperators.clear();
}

bool TtvxRangesEditor::Edit(TtvxRanges *ARanges)
{
    TtvxRangesEditor editor;
    editor.SetRanges(ARanges);
    return ExecModal(&editor) == mrOk;
}

void TtvxRangesEditor::SetRanges(TtvxRanges *Value)
{
    FRanges = Value;
    // The collection must not be null, because the handler is installed without a check.
    FRanges->OnChange = [this](TObject *) { Rebuild(); };
    Rebuild();
}

void TtvxRangesEditor::Rebuild()
{
    const int count = FRanges ? FRanges->Count() : 0;
    const int frameHeight = 36;
    // Only frames past the current count are created. Existing frames are kept and re-pointed
    // further down.
    for (int a = FrameCount(); a < count; ++a) {
        if (a > 0) {
            auto row = std::make_unique<TtvxRangeOperatorEditor>(this);
            // With frames 36 high and rows 20 high, row 1 starts at 36 and row 2 at 72 + 20 = 92,
            // each directly under the frame above it.
            const int top = a * frameHeight + (a - 1) * row->Height();
            row->PlaceTo(this, 30, top);
            row->OnChange = [this](TtvxRangeOperatorEditor *ARow) { FRanges->SetOperator(ARow->Index(), ARow->Value()); };
            // The row that asks is never freed inside its own click.
            row->OnDelete = [this](TtvxRangeOperatorEditor *ARow) {
                // The index is read now, and the deletion runs queued, after the click has
                // returned.
                const int below = ARow->Index() + 1;
                QMetaObject::invokeMethod(this, [this, below] { DeleteRange(below); }, Qt::QueuedConnection);
            };
            FOperators.push_back(std::move(row));
        }
        auto *frame = new TtvxRangeEditorFrame(this);
        // For a = 0 there is no row yet, so the height is 0. By a = 1 the first row has just been
        // pushed. With rows 20 high, frame 2 goes at 2 × 56 = 112.
        const int rowHeight = FOperators.empty() ? 0 : FOperators.front()->Height();
        frame->move(0, a * (rowHeight + frameHeight));
        frame->Localize();
        frame->show();
        FFrames.push_back(frame);
    }
    // Shrinking removes the last frame and the last row together, keeping one fewer row than
    // frames.
    while (FrameCount() > count) {
        delete FFrames.back();
        FFrames.pop_back();
        if (!FOperators.empty())
            FOperators.pop_back();
    }
    if (FFrames.empty())
        return;
    const int rowHeight = FOperators.empty() ? 0 : FOperators.front()->Height();
    const int frames = FrameCount();
    const QSize button = OkBtn->sizeHint();
    const int width = FFrames.front()->width();
    // For example, three frames, rows 20 high and buttons 23 high give 108 + 40 + 23 + 6 = 177,
    // and the dialog becomes 183 high.
    const int height = frames * frameHeight + (frames - 1) * rowHeight + button.height() + kBorder;
    setFixedSize(width, height + kBorder);
    AddBtn->setGeometry(kBorder, height - button.height(), button.width(), button.height());
    CancelBtn->setGeometry(width - kBorder - button.width(), height - button.height(), button.width(), button.height());
    OkBtn->setGeometry(width - 2 * button.width() - 2 * kBorder, height - button.height(), button.width(),
                       button.height());
    for (int i = 0; i < frames; ++i)
        if (FFrames[size_t(i)]->Range() != FRanges->Items(i))
            FFrames[size_t(i)]->SetRange(FRanges->Items(i));
    for (int i = 0; i < int(FOperators.size()); ++i) {
        // Rows are re-indexed after every change, so a row's Index always names the range above
        // it.
        FOperators[size_t(i)]->SetIndex(i);
        FOperators[size_t(i)]->SetValue(FRanges->GetOperator(i));
    }
}

void TtvxRangesEditor::DeleteRange(int AIndex)
{
    // The index is checked again because the queued deletion runs later, when the collection may
    // already be smaller.
    if (FRanges && AIndex >= 0 && AIndex < FRanges->Count())
        FRanges->Delete(AIndex);
}
