/*
 * Edits a range highlight rule. An embedded range frame edits the rule's range, and below it a
 * paint box draws the rule's cell style as an example, with a button that opens the style editor.
 * The base frame holds the highlight: Rule casts it to the range kind, and HighlightChanged passes
 * its range to the range frame. The paint box has no paint code of its own; this frame filters its
 * paint events and draws into it.
 */
#include "views/tvxRangeHighlightFrame.h"

#include "views/tvxDialogTexts.h"
#include "views/tvxRangeEditorFrame.h"
#include "views/tvxStyleEditorFrame.h"

#include "slice/tvxHighlights.h"
#include "platform/graphics/Canvas.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

TtvxRangeHighlightEditorFrame::TtvxRangeHighlightEditorFrame(QWidget *AParent)
    : TtvxCustomHighlightEditorFrame(QStringLiteral("TtvxRangeHighlight"), AParent)
{
    setFixedSize(595, 131);
    RangeFrame = new TtvxRangeEditorFrame(this);
    RangeFrame->move(0, 0);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 40, 579, 2);
    lblExample = new QLabel(this);
    lblExample->setGeometry(8, 48, 145, 17);
    PaintBox1 = new QWidget(this);
    PaintBox1->setGeometry(8, 67, 145, 58);
    // The box is painted from eventFilter, not by a subclass.
    PaintBox1->installEventFilter(this);
    btnEditStyle = new QPushButton(this);
    btnEditStyle->setGeometry(160, 67, 100, 25);
    connect(btnEditStyle, &QPushButton::clicked, this, [this] {
        // The example is repainted only when the style editor reports a change.
        if (TtvxStyleEditorFrame::Edit(Rule()->Style()))
            PaintBox1->update();
    });
}

TtvxRangeHighlight *TtvxRangeHighlightEditorFrame::Rule() const
{
    // The frame takes its highlight to be a range highlight and casts without checking.
    return static_cast<TtvxRangeHighlight *>(FHighlight.get());
}

void TtvxRangeHighlightEditorFrame::Prepare()
{
    // The texts are set once, while the base Prepare runs on every call.
    if (!FLocalized) {
        FLocalized = true;
        lblExample->setText(tvxText("sExample"));
        btnEditStyle->setText(tvxText("sEditStyle"));
        RangeFrame->Localize();
    }
    TtvxCustomHighlightEditorFrame::Prepare();
}

void TtvxRangeHighlightEditorFrame::HighlightChanged()
{
    RangeFrame->SetRange(Rule()->Range());
    PaintBox1->update();
}

void TtvxRangeHighlightEditorFrame::RuleChanged()
{
    PaintBox1->update();
}

bool TtvxRangeHighlightEditorFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == PaintBox1 && AEvent->type() == QEvent::Paint) {
        QPainter painter(PaintBox1);
        TCanvas canvas(&painter);
        DrawStyleExample(canvas, TRect(0, 0, PaintBox1->width(), PaintBox1->height()), Rule()->Style());
        // Returning true consumes the paint event, so the box's own painting does not run.
        return true;
    }
    return TtvxCustomHighlightEditorFrame::eventFilter(AWatched, AEvent);
}
