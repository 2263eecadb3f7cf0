#pragma once
// The frame of a continuous rule: a two- or three-colour scale, a data bar or an icon set,
// with the bounds of the scale or the threshold of every icon. The controls show only
// what the chosen kind uses and the frame takes the size they need.

#include "views/tvxHighlightEditorFrame.h"

#include <QComboBox>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TtvxColorBox;
class TtvxContinuousHighlight;
class TtvxImageCombo;

// The icon sets, each drawn as its row of icons.
class TtvxIconSetCombo : public QComboBox {
public:
    explicit TtvxIconSetCombo(QWidget *AParent = nullptr);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
};

// The controls of one icon; icon 0 has no threshold.
struct TtvxIconRuleControl {
    TtvxImageCombo *Icon = nullptr;
    QLabel *Info = nullptr;
    QComboBox *Rule = nullptr;     // ">=" or ">"
    QLineEdit *Value = nullptr;
    QComboBox *ValueType = nullptr;
};

struct TtvxIconRuleControls {
    QLabel *lblIcon = nullptr, *lblValue = nullptr, *lblValueType = nullptr;
    std::vector<TtvxIconRuleControl> Rows; // by icon number
};

class TtvxContinuousHighlightEditorFrame : public TtvxCustomHighlightEditorFrame {
public:
    explicit TtvxContinuousHighlightEditorFrame(QWidget *AParent = nullptr);

    TtvxContinuousHighlight *Rule() const;
    void HighlightChanged() override;
    void Prepare() override;
    const TtvxIconRuleControls &IconRuleControls() const { return FIconRuleControls; }

    QLabel *lblHighlightKind;
    QComboBox *cbHighlightKind;
    QLabel *lblMinValue, *lblMidValue, *lblMaxValue;
    QComboBox *cbMinValueType, *cbMidValueType, *cbMaxValueType;
    QLineEdit *edMinValue, *edMidValue, *edMaxValue;
    TtvxColorBox *cbMinValueColor, *cbMidValueColor, *cbMaxValueColor;
    QLabel *lblType, *lblValue, *lblColor, *lblFrameColor;
    TtvxColorBox *cbFrameColor;
    QCheckBox *cbShowCellValue, *cbGradientDraw;
    QLabel *lblIconSet;
    TtvxIconSetCombo *cbIconSet;
    QPushButton *btnReverseOrder;
    QLabel *lblExample;
    QWidget *pbScale;

protected:
    void RuleChanged() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Localize();
    void KindChanged();
    void LoadScale();
    void LoadBar();
    // The edit of a bound shows the rule's number, or the bound's name for a row or
    // column bound (then it is disabled).
    void ShowBound(QLineEdit *AEdit, int AType, double AValue, const char *ANameKey);
    void IconSetChanged();
    void RebuildIconRows(int ACount);
    void LoadIconRows();
    void ReverseOrder();
    void Arrange();
    // Writes a control's change into the rule; the control being typed into is not
    // rewritten while the rule shows itself again.
    void WriteFrom(QWidget *ASource, const std::function<void()> &AWrite);
    void SetEditText(QLineEdit *AEdit, const QString &AText);

    TtvxIconRuleControls FIconRuleControls;
    bool FLocalized = false;
    bool FLoading = false;         // the frame is setting its controls itself
    QWidget *FSource = nullptr;    // the control whose change is being written
};
