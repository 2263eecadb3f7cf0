#pragma once
// The ranges editor: range frames stacked with an and/or row between each two, an Add
// button and OK / Cancel. It changes the collection it is given at once, so callers
// give it one of their own and apply it on OK.

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;
class QRadioButton;
class QWidget;
class TtvxRangeEditorFrame;
class TtvxRanges;

#include "engine/tvxRange.h"

// One and/or row joining range Index and Index + 1.
class TtvxRangeOperatorEditor {
public:
    explicit TtvxRangeOperatorEditor(QWidget *AOwner);
    ~TtvxRangeOperatorEditor();
    TtvxRangeOperatorEditor(const TtvxRangeOperatorEditor &) = delete;
    TtvxRangeOperatorEditor &operator=(const TtvxRangeOperatorEditor &) = delete;

    void PlaceTo(QWidget *AParent, int ALeft, int ATop);
    TtvxRangeBinaryOperator Value() const;
    void SetValue(TtvxRangeBinaryOperator AValue);
    int Index() const { return FIndex; }
    void SetIndex(int AValue) { FIndex = AValue; }
    int Height() const;

    std::function<void(TtvxRangeOperatorEditor *)> OnChange, OnDelete;

    QWidget *FPlaceHolder;
    QRadioButton *FRadioAnd, *FRadioOr;
    QPushButton *FDelete;

private:
    int FIndex = 0;
    bool FBlockChange = false;
};

class TtvxRangesEditor : public QDialog {
public:
    explicit TtvxRangesEditor(QWidget *AOwner = nullptr);
    ~TtvxRangesEditor() override;

    // Shows the dialog on ARanges; true on OK.
    static bool Edit(TtvxRanges *ARanges);

    TtvxRanges *Ranges() const { return FRanges; }
    void SetRanges(TtvxRanges *Value);
    int FrameCount() const { return int(FFrames.size()); }
    TtvxRangeEditorFrame *Frame(int AIndex) const { return FFrames[size_t(AIndex)]; }
    TtvxRangeOperatorEditor *Operator(int AIndex) const { return FOperators[size_t(AIndex)].get(); }

    QPushButton *AddBtn, *CancelBtn, *OkBtn;

private:
    void Rebuild();
    // The deferred deletion a row's Delete asks for: the range below the row.
    void DeleteRange(int AIndex);

    TtvxRanges *FRanges = nullptr;                               // not owned
    std::vector<TtvxRangeEditorFrame *> FFrames;                 // children of the dialog
    std::vector<std::unique_ptr<TtvxRangeOperatorEditor>> FOperators; // one fewer than frames
};
