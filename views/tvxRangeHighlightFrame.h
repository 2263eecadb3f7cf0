#pragma once
// The frame of a range rule: the condition the cell's value must meet, and the cell style
// it then gets, shown on an example and edited in the style dialog.

#include "views/tvxHighlightEditorFrame.h"

class QLabel;
class QPushButton;
class TtvxRangeEditorFrame;
class TtvxRangeHighlight;

class TtvxRangeHighlightEditorFrame : public TtvxCustomHighlightEditorFrame {
public:
    explicit TtvxRangeHighlightEditorFrame(QWidget *AParent = nullptr);

    TtvxRangeHighlight *Rule() const;
    void HighlightChanged() override;
    void Prepare() override;

    TtvxRangeEditorFrame *RangeFrame;
    QLabel *lblExample;
    QWidget *PaintBox1;
    QPushButton *btnEditStyle;

protected:
    // The range frame edits the rule's range in place and shows it already.
    void RuleChanged() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    bool FLocalized = false;
};
