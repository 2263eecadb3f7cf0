/*
 * Edits one continuous highlight rule (a two- or three-colour scale, a data bar or an icon set)
 * through controls that write each change straight into the rule object the frame holds, and that
 * are set again from it. Prepare fills the captions and lists once. After that, HighlightChanged
 * sets the kind list, and KindChanged shows the controls the kind uses, loads their values and
 * calls Arrange to place them and size the frame. Every control signal goes through WriteFrom: it
 * does nothing while FLoading marks the frame's own loading, and it records the source control so
 * that SetEditText leaves that edit as typed. Icon rows are made and dropped to match the rule's
 * image count, and pbScale shows the rule's example, painted in eventFilter.
 */
#include "views/tvxContinuousHighlightFrame.h"

#include "views/tvxColorBox.h"
#include "views/tvxDialogTexts.h"
#include "views/tvxImagesPopup.h"

#include "slice/tvxContinuousHighlight.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Format.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

// Indexed by the kind list's row, which the handler casts straight to TtvxContinuousHighlightKind,
// so this order must follow that enum.
const char *const kKindKeys[] = {"sTwoColorScale", "sThreeColorScale", "sBarChart", "sIconSet"};
// The shared value types: they come after the two bound entries in the min and max lists, and
// stand alone in the mid list and in the icon threshold lists.
const char *const kValueTypeKeys[] = {"sNumber", "sPercentByRow", "sPercentByCol", "sPercentileByRow",
                                      "sPercentileByCol"};
// Every option, including no colour and the custom entry; Localize gives it only to the three
// value colour boxes, so the frame colour box keeps the box's default style.
constexpr TtvxColorBoxStyle kColorChoices =
    cbStandardColors | cbExtendedColors | cbSystemColors | cbIncludeNone | cbCustomColor | cbPrettyNames;
// Pixel metrics used by Arrange: the height of one control row, the spacing between controls, the
// least width of a value column and the height of an icon-set list row.
constexpr int kRowHeight = 21, kGap = 6, kListWidth = 145, kIconSetHeight = 18;

// The first value type of the shared list (the two bound types come before it).
constexpr int kFirstSharedType = chvNumber;

// Reads an edit's text as a number, ignoring surrounding spaces; text that does not parse counts
// as 0, so " 2.5 " gives 2.5, while "abc" or an empty edit gives 0.
double numberOf(const QString &AText)
{
    double value;
    return TryStrToFloat(AText.trimmed(), value) ? value : 0;
}

void addValueTypes(QComboBox *ABox)
{
    for (const char *key : kValueTypeKeys)
        ABox->addItem(tvxText(key));
}

// A label as wide as its text, at a point.
void placeLabel(QLabel *ALabel, int X, int Y)
{
    ALabel->adjustSize();
    ALabel->move(X, Y);
}

// Draws each row of the icon-set list as that set's icons instead of text; the row number is the
// icon set number passed to DrawIconSet.
class TtvxIconSetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        // The background follows the selection, since the items carry no text for the default
        // painting to show.
        APainter->fillRect(AOption.rect, AOption.state & QStyle::State_Selected ? AOption.palette.highlight()
                                                                               : AOption.palette.base());
        TCanvas canvas(APainter);
        TtvxContinuousHighlight::DrawIconSet(canvas, TRect::FromQRect(AOption.rect), AIndex.row());
    }
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &) const override
    {
        // Every row is kIconSetHeight high and as wide as the list gives it.
        return QSize(AOption.rect.width(), kIconSetHeight);
    }
};

} // namespace

// --- the icon set list ---

TtvxIconSetCombo::TtvxIconSetCombo(QWidget *AParent) : QComboBox(AParent)
{
    setItemDelegate(new TtvxIconSetDelegate(this));
}

void TtvxIconSetCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is cleared because the items are empty strings; the chosen set's icons are drawn
    // into the edit field instead, and with no current entry only the frame shows.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    TCanvas canvas(&painter);
    TtvxContinuousHighlight::DrawIconSet(canvas, TRect::FromQRect(field), currentIndex());
}

// --- the frame ---

TtvxContinuousHighlightEditorFrame::TtvxContinuousHighlightEditorFrame(QWidget *AParent)
    : TtvxCustomHighlightEditorFrame(QStringLiteral("TtvxContinuousHighlight"), AParent)
{
    // Every control is a child of the frame, which owns and frees it.
    auto label = [this] { return new QLabel(this); };
    auto list = [this] { return new QComboBox(this); };
    lblHighlightKind = label();
    cbHighlightKind = list();
    lblMinValue = label();
    lblMidValue = label();
    lblMaxValue = label();
    cbMinValueType = list();
    cbMidValueType = list();
    cbMaxValueType = list();
    edMinValue = new QLineEdit(this);
    edMidValue = new QLineEdit(this);
    edMaxValue = new QLineEdit(this);
    cbMinValueColor = new TtvxColorBox(this);
    cbMidValueColor = new TtvxColorBox(this);
    cbMaxValueColor = new TtvxColorBox(this);
    lblType = label();
    lblValue = label();
    lblColor = label();
    lblFrameColor = label();
    cbFrameColor = new TtvxColorBox(this);
    cbShowCellValue = new QCheckBox(this);
    cbGradientDraw = new QCheckBox(this);
    lblIconSet = label();
    cbIconSet = new TtvxIconSetCombo(this);
    btnReverseOrder = new QPushButton(this);
    lblExample = label();
    // A bare widget: its painting happens in eventFilter, which draws the rule's example.
    pbScale = new QWidget(this);
    pbScale->setFixedSize(145, 25);
    pbScale->installEventFilter(this);
    // The edits get their text before any textChanged connection exists below, so this start value
    // is not written into the rule.
    for (QLineEdit *e : {edMinValue, edMidValue, edMaxValue})
        e->setText(QStringLiteral("0"));
    resize(544, 240);

    // Each handler below captures this pointer once, so it always writes to the object Rule()
    // returns at this point.
    TtvxContinuousHighlight *rule = Rule();
    // Index -1, sent when a list has no current entry, is ignored; any other index reaches the
    // rule through WriteFrom.
    auto onIndex = [this](QComboBox *ABox, std::function<void(int)> AWrite) {
        connect(ABox, &QComboBox::currentIndexChanged, this, [this, ABox, AWrite](int AIndex) {
            if (AIndex >= 0)
                WriteFrom(ABox, [&] { AWrite(AIndex); });
        });
    };
    onIndex(cbHighlightKind, [rule](int I) { rule->SetKind(TtvxContinuousHighlightKind(I)); });
    onIndex(cbMinValueType, [rule](int I) { rule->SetMinValueType(TtvxContinuousHighlightValue(I)); });
    // The mid list holds only the shared types, so its index is shifted: its first entry writes
    // kFirstSharedType, which the min and max lists show after their two bound entries.
    onIndex(cbMidValueType,
            [rule](int I) { rule->SetMidValueType(TtvxContinuousHighlightValue(I + kFirstSharedType)); });
    onIndex(cbMaxValueType, [rule](int I) { rule->SetMaxValueType(TtvxContinuousHighlightValue(I)); });
    onIndex(cbIconSet, [rule](int I) { rule->SetIconSet(I); });
    const std::pair<QLineEdit *, void (TtvxContinuousHighlight::*)(double)> edits[] = {
        {edMinValue, &TtvxContinuousHighlight::SetMinValue},
        {edMidValue, &TtvxContinuousHighlight::SetMidValue},
        {edMaxValue, &TtvxContinuousHighlight::SetMaxValue}};
    // The structured bindings are copied into named captures because C++17 lambdas cannot capture
    // them directly.
    for (auto [edit, setter] : edits)
        connect(edit, &QLineEdit::textChanged, this, [this, rule, edit = edit, setter = setter](const QString &AText) {
            WriteFrom(edit, [&] { (rule->*setter)(numberOf(AText)); });
        });
    const std::pair<TtvxColorBox *, void (TtvxContinuousHighlight::*)(TColor)> colors[] = {
        {cbMinValueColor, &TtvxContinuousHighlight::SetMinValueColor},
        {cbMidValueColor, &TtvxContinuousHighlight::SetMidValueColor},
        {cbMaxValueColor, &TtvxContinuousHighlight::SetMaxValueColor},
        {cbFrameColor, &TtvxContinuousHighlight::SetFrameColor}};
    for (auto [box, setter] : colors)
        box->OnChange = [this, rule, box = box, setter = setter] {
            WriteFrom(box, [&] { (rule->*setter)(box->Selected()); });
        };
    connect(cbShowCellValue, &QCheckBox::toggled, this,
            [this, rule](bool AOn) { WriteFrom(cbShowCellValue, [&] { rule->SetShowCellValue(AOn); }); });
    connect(cbGradientDraw, &QCheckBox::toggled, this,
            [this, rule](bool AOn) { WriteFrom(cbGradientDraw, [&] { rule->SetGradientDraw(AOn); }); });
    // ReverseOrder is not wrapped in WriteFrom, so FSource stays null and any reload that follows
    // sets every control, the threshold edits included.
    connect(btnReverseOrder, &QPushButton::clicked, this, [this] { ReverseOrder(); });
}

TtvxContinuousHighlight *TtvxContinuousHighlightEditorFrame::Rule() const
{
    // The frame's highlight is taken to be a continuous one; static_cast does no check.
    return static_cast<TtvxContinuousHighlight *>(FHighlight.get());
}

void TtvxContinuousHighlightEditorFrame::WriteFrom(QWidget *ASource, const std::function<void()> &AWrite)
{
    // The frame's own loading sets controls, which fires their signals; those values already come
    // from the rule and are dropped here.
    if (FLoading)
        return;
    // The previous source is kept and restored, so a write that runs inside another write gives
    // the outer source back when it returns.
    QWidget *outer = FSource;
    FSource = ASource;
    AWrite();
    FSource = outer;
}

void TtvxContinuousHighlightEditorFrame::SetEditText(QLineEdit *AEdit, const QString &AText)
{
    // The edit being typed into is left alone, so a half-typed number is not replaced by the
    // rule's value; an equal text is skipped, which keeps the cursor in place.
    if (AEdit != FSource && AEdit->text() != AText)
        AEdit->setText(AText);
}

void TtvxContinuousHighlightEditorFrame::Prepare()
{
    // Filling a list makes its first item current and fires a signal; FLoading keeps those signals
    // from writing index 0 into the rule. Localizing comes before the base Prepare because
    // HighlightChanged does nothing until the lists exist.
    if (!FLocalized) {
        FLoading = true;
        Localize();
        FLoading = false;
        FLocalized = true;
    }
    TtvxCustomHighlightEditorFrame::Prepare();
}

void TtvxContinuousHighlightEditorFrame::Localize()
{
    const std::pair<QLabel *, const char *> labels[] = {
        {lblHighlightKind, "sHighlightKind"}, {lblMinValue, "sMinValue"}, {lblMidValue, "sMidValue"},
        {lblMaxValue, "sMaxValue"},           {lblType, "sType"},         {lblValue, "sValue"},
        {lblColor, "sColor"},                 {lblFrameColor, "sFrameColor"}, {lblExample, "sExample"},
        {lblIconSet, "sIconSet"}};
    for (const auto &[l, key] : labels)
        l->setText(tvxLabelText(key));
    for (const char *key : kKindKeys)
        cbHighlightKind->addItem(tvxText(key));
    // The min and max lists begin with their two bound entries, so their indexes equal the
    // value-type enum; the mid list gets only the shared types.
    cbMinValueType->addItems({tvxText("sMinValueByRow"), tvxText("sMinValueByCol")});
    addValueTypes(cbMinValueType);
    cbMaxValueType->addItems({tvxText("sMaxValueByRow"), tvxText("sMaxValueByCol")});
    addValueTypes(cbMaxValueType);
    addValueTypes(cbMidValueType);
    cbShowCellValue->setText(tvxText("sShowCellValue"));
    cbGradientDraw->setText(tvxText("sGradientDraw"));
    btnReverseOrder->setText(tvxText("sReverseOrder"));
    // One empty item per icon set; the delegate and TtvxIconSetCombo draw the icons by row number.
    for (int i = 0; i < ContinuousHighlightIconSets()->Count(); ++i)
        cbIconSet->addItem(QString());
    for (TtvxColorBox *box : {cbMinValueColor, cbMidValueColor, cbMaxValueColor})
        box->SetStyle(kColorChoices);
}

void TtvxContinuousHighlightEditorFrame::HighlightChanged()
{
    // Before Localize the lists are empty, so their indexes could not show the rule.
    if (!FLocalized)
        return;
    // The earlier flag is restored rather than cleared, so a call made while loading is already on
    // does not end that loading early.
    const bool loading = FLoading;
    FLoading = true;
    cbHighlightKind->setCurrentIndex(Rule()->Kind());
    // KindChanged is called directly, because the index change above runs under FLoading and
    // reaches nothing.
    KindChanged();
    FLoading = loading;
    // The example depends on every setting, so it is repainted on each reload.
    pbScale->update();
}

void TtvxContinuousHighlightEditorFrame::RuleChanged()
{
    // During the frame's own loading the controls are already being set, so reloading them again
    // would only repeat that work.
    if (!FLoading)
        HighlightChanged();
}

void TtvxContinuousHighlightEditorFrame::KindChanged()
{
    const int k = Rule()->Kind();
    const bool scale = k == chkTwoColorScale || k == chkThreeColorScale, bar = k == chkBarChart,
               icons = k == chkIconSet;
    // The min and max columns and their captions serve both the scales and the bar.
    for (QWidget *w : std::initializer_list<QWidget *>{lblMinValue, cbMinValueType, edMinValue, cbMinValueColor,
                                                       lblMaxValue, cbMaxValueType, edMaxValue, lblType, lblValue,
                                                       lblColor})
        w->setVisible(!icons);
    for (QWidget *w : std::initializer_list<QWidget *>{lblMidValue, cbMidValueType, edMidValue, cbMidValueColor})
        w->setVisible(k == chkThreeColorScale);
    // A bar uses only the min colour box, which LoadBar relabels as the bar colour, so the max
    // colour box shows for the scales alone.
    cbMaxValueColor->setVisible(scale);
    for (QWidget *w : std::initializer_list<QWidget *>{lblFrameColor, cbFrameColor, cbGradientDraw})
        w->setVisible(bar);
    cbShowCellValue->setVisible(bar || icons);
    for (QWidget *w : std::initializer_list<QWidget *>{lblIconSet, cbIconSet, btnReverseOrder})
        w->setVisible(icons);
    if (scale) {
        // Removes any icon rows left from an icon set and hides their headings.
        RebuildIconRows(0);
        LoadScale();
    } else if (bar) {
        RebuildIconRows(0);
        LoadBar();
    } else {
        // An icon set loads its own controls, then IconSetChanged rebuilds the rows to the rule's
        // image count.
        cbShowCellValue->setChecked(Rule()->ShowCellValue());
        cbIconSet->setCurrentIndex(Rule()->IconSet());
        IconSetChanged();
    }
    // Arrange runs last, after visibility is set, because it measures only the caption labels that
    // are not hidden.
    Arrange();
}

void TtvxContinuousHighlightEditorFrame::ShowBound(QLineEdit *AEdit, int AType, double AValue, const char *ANameKey)
{
    // Types below kFirstSharedType are the row and column bounds; the edit then shows the bound's
    // name and is disabled, and the rule's number is not shown.
    const bool number = AType >= kFirstSharedType;
    SetEditText(AEdit, number ? FloatToStr(AValue) : tvxText(ANameKey));
    AEdit->setEnabled(number);
}

void TtvxContinuousHighlightEditorFrame::LoadScale()
{
    const TtvxContinuousHighlight *r = Rule();
    // The captions are set back here because LoadBar renames the colour, min and max captions.
    lblColor->setText(tvxLabelText("sColor"));
    lblMinValue->setText(tvxLabelText("sMinValue"));
    lblMaxValue->setText(tvxLabelText("sMaxValue"));
    cbMinValueType->setCurrentIndex(r->MinValueType());
    // The mid list lacks the two bound entries, so the type is shifted down: kFirstSharedType
    // itself selects the list's first entry.
    cbMidValueType->setCurrentIndex(r->MidValueType() - kFirstSharedType);
    cbMaxValueType->setCurrentIndex(r->MaxValueType());
    ShowBound(edMinValue, r->MinValueType(), r->MinValue(), "sMinValue");
    // The mid list has no bound types, so its edit always shows the number and needs no ShowBound.
    SetEditText(edMidValue, FloatToStr(r->MidValue()));
    ShowBound(edMaxValue, r->MaxValueType(), r->MaxValue(), "sMaxValue");
    cbMinValueColor->SetSelected(r->MinValueColor());
    cbMidValueColor->SetSelected(r->MidValueColor());
    cbMaxValueColor->SetSelected(r->MaxValueColor());
}

void TtvxContinuousHighlightEditorFrame::LoadBar()
{
    const TtvxContinuousHighlight *r = Rule();
    // A bar reuses the min and max columns: the min colour box becomes the bar colour, and the
    // bounds are named as the shortest and the longest bar.
    lblColor->setText(tvxLabelText("sBarColor"));
    lblMinValue->setText(tvxLabelText("sTheShortestBar"));
    lblMaxValue->setText(tvxLabelText("sTheLongestBar"));
    cbMinValueType->setCurrentIndex(r->MinValueType());
    cbMaxValueType->setCurrentIndex(r->MaxValueType());
    ShowBound(edMinValue, r->MinValueType(), r->MinValue(), "sMinValue");
    ShowBound(edMaxValue, r->MaxValueType(), r->MaxValue(), "sMaxValue");
    cbMinValueColor->SetSelected(r->MinValueColor());
    cbFrameColor->SetSelected(r->FrameColor());
    cbShowCellValue->setChecked(r->ShowCellValue());
    cbGradientDraw->setChecked(r->GradientDraw());
}

// --- icons ---

void TtvxContinuousHighlightEditorFrame::IconSetChanged()
{
    // Rows come first, so LoadIconRows finds one row per image of the rule.
    RebuildIconRows(Rule()->ImageCount());
    LoadIconRows();
}

void TtvxContinuousHighlightEditorFrame::RebuildIconRows(int ACount)
{
    TtvxIconRuleControls &c = FIconRuleControls;
    // The three headings are made on the first call and kept; they show only while at least one
    // row exists.
    if (!c.lblIcon) {
        c.lblIcon = new QLabel(tvxLabelText("sIcon"), this);
        c.lblValue = new QLabel(tvxLabelText("sValue"), this);
        c.lblValueType = new QLabel(tvxLabelText("sType"), this);
    }
    for (QLabel *l : {c.lblIcon, c.lblValue, c.lblValueType})
        l->setVisible(ACount > 0);
    // Rows beyond the count are removed from the end, so the rows that stay keep the icon numbers
    // their handlers captured.
    while (int(c.Rows.size()) > ACount) {
        const TtvxIconRuleControl &row = c.Rows.back();
        for (QWidget *w : std::initializer_list<QWidget *>{row.Icon, row.Info, row.Rule, row.Value, row.ValueType})
            if (w) {
                // Hidden at once and deleted later by the event loop, so a widget whose signal is
                // still being handled is not destroyed under it; row 0 has no rule, value or type
                // widget, hence the null checks.
                w->hide();
                w->deleteLater();
            }
        c.Rows.pop_back();
    }
    TtvxContinuousHighlight *rule = Rule();
    // Each new row is appended with the next icon number, which its handlers capture as i.
    while (int(c.Rows.size()) < ACount) {
        const int i = int(c.Rows.size());
        TtvxIconRuleControl row;
        row.Icon = new TtvxImageCombo(this);
        row.Icon->SetImages(rule->ImageList());
        row.Icon->SetNoImageText(tvxText("sNoIcon"));
        // "No icon" (-1) is a choice too: that threshold then shows no picture.
        row.Icon->OnChange = [this, rule, i](TtvxImageCombo *ACombo) {
            WriteFrom(ACombo, [&] { rule->SetImageIndex(i, ACombo->ImageIndex()); });
        };
        row.Info = new QLabel(tvxText("sIfValue"), this);
        // Icon 0 has no threshold, so only the later icons get the rule, value and type controls.
        if (i > 0) {
            row.Rule = new QComboBox(this);
            // Entry 0 is ">=" and entry 1 is ">": the handler writes AIndex == 0 as the
            // greater-or-equal flag, and LoadIconRows maps it back the same way. The list is
            // filled before the connect, so its first current index is not written.
            row.Rule->addItems({QStringLiteral(">="), QStringLiteral(">")});
            QComboBox *ruleList = row.Rule;
            connect(ruleList, &QComboBox::currentIndexChanged, this, [this, rule, ruleList, i](int AIndex) {
                WriteFrom(ruleList, [&] { rule->SetImageValueGE(i, AIndex == 0); });
            });
            row.Value = new QLineEdit(this);
            QLineEdit *edit = row.Value;
            connect(edit, &QLineEdit::textChanged, this, [this, rule, edit, i](const QString &AText) {
                WriteFrom(edit, [&] { rule->SetImageValue(i, numberOf(AText)); });
            });
            row.ValueType = new QComboBox(this);
            // Filled before its signal is connected, so the index 0 it takes with its first item
            // is not written into the rule.
            addValueTypes(row.ValueType);
            QComboBox *types = row.ValueType;
            connect(types, &QComboBox::currentIndexChanged, this, [this, rule, types, i](int AIndex) {
                if (AIndex >= 0)
                    WriteFrom(types, [&] {
                        // The threshold list holds only the shared types, so index 0 writes
                        // kFirstSharedType.
                        rule->SetImageValueType(i, TtvxContinuousHighlightValue(AIndex + kFirstSharedType));
                    });
            });
        }
        for (QWidget *w : std::initializer_list<QWidget *>{row.Icon, row.Info, row.Rule, row.Value, row.ValueType})
            if (w) {
                w->setProperty("icon", i);
                // Children created after the frame is shown stay hidden until shown, so each one
                // is shown here.
                w->show();
            }
        c.Rows.push_back(row);
    }
}

void TtvxContinuousHighlightEditorFrame::LoadIconRows()
{
    const TtvxContinuousHighlight *r = Rule();
    for (int i = 0; i < int(FIconRuleControls.Rows.size()); ++i) {
        const TtvxIconRuleControl &row = FIconRuleControls.Rows[size_t(i)];
        row.Icon->SetImageIndex(r->ImageIndex(i));
        row.Info->setText(r->GetImageInfo(i));
        // Row 0 stops after its icon and text, since it has no threshold controls.
        if (i == 0)
            continue;
        row.Rule->setCurrentIndex(r->ImageValueGE(i) ? 0 : 1);
        SetEditText(row.Value, FloatToStr(r->ImageValue(i)));
        // Shifted down because the threshold lists have no bound entries.
        row.ValueType->setCurrentIndex(r->ImageValueType(i) - kFirstSharedType);
    }
}

void TtvxContinuousHighlightEditorFrame::ReverseOrder()
{
    TtvxContinuousHighlight *r = Rule();
    const int n = r->ImageCount();
    r->BeginUpdate();
    // Swaps icon i with icon n-1-i over the first half: with 5 icons it swaps 0 with 4 and 1 with
    // 3, and icon 2 stays. Only the images move; the thresholds stay by position.
    for (int i = 0; i < n / 2; ++i) {
        const int low = r->ImageIndex(i);
        r->SetImageIndex(i, r->ImageIndex(n - 1 - i));
        r->SetImageIndex(n - 1 - i, low);
    }
    r->EndUpdate();
}

// --- layout ---

// The kind list on top; then the value columns with their row captions on the left, or
// the icon set with one row per icon, the last icon on top; the example last. The frame
// is as large as what shows.
void TtvxContinuousHighlightEditorFrame::Arrange()
{
    const int k = Rule()->Kind();
    int y = 8;
    // Labels sit 3 pixels lower than their row, so their text lines up with the 21-pixel controls
    // beside them.
    placeLabel(lblHighlightKind, 8, y + 3);
    cbHighlightKind->setGeometry(lblHighlightKind->geometry().right() + 1 + kGap, y, 160, kRowHeight);
    // right tracks the largest right edge placed so far, which sets the frame's width at the end.
    int right = cbHighlightKind->geometry().right() + 1;
    y += kRowHeight + 10;
    if (k != chkIconSet) {
        // The caption column is as wide as the widest caption that is not hidden; isHidden is
        // tested because isVisible is false for every child while the frame itself is not shown.
        int captions = 0;
        for (QLabel *l : {lblType, lblValue, lblColor, lblFrameColor}) {
            l->adjustSize();
            if (!l->isHidden())
                captions = std::max(captions, l->width());
        }
        // Each column is its heading label followed by its type list, value edit and colour box,
        // in row order.
        std::vector<std::vector<QWidget *>> columns{{lblMinValue, cbMinValueType, edMinValue, cbMinValueColor}};
        if (k == chkThreeColorScale)
            columns.push_back({lblMidValue, cbMidValueType, edMidValue, cbMidValueColor});
        columns.push_back({lblMaxValue, cbMaxValueType, edMaxValue, cbMaxValueColor});
        int x = 8 + captions + kGap;
        const int top = y;
        for (const std::vector<QWidget *> &column : columns) {
            auto *label = static_cast<QLabel *>(column[0]);
            placeLabel(label, x, top);
            // A column is at least kListWidth wide and widens for a longer heading or a wider type
            // list; e.g. a 160-pixel type list makes the column 160 wide and puts the next column
            // 166 pixels further right.
            const int width = std::max({kListWidth, label->width(), column[1]->sizeHint().width()});
            int rowY = top + label->height() + 2;
            // Rows start 2 pixels under the heading and step by 27 pixels, that is 21 high plus
            // the 6-pixel gap.
            for (size_t r = 1; r < column.size(); ++r, rowY += kRowHeight + kGap)
                column[r]->setGeometry(x, rowY, width, kRowHeight);
            x += width + kGap;
        }
        // x ends one gap past the last column, so that gap is taken off.
        right = std::max(right, x - kGap);
        // The captions take the same rows as the column controls, starting under the heading.
        y = top + lblMinValue->height() + 2;
        for (QLabel *l : {lblType, lblValue, lblColor}) {
            l->move(8, y + 3);
            y += kRowHeight + kGap;
        }
        if (k == chkBarChart) {
            lblFrameColor->move(8, y + 3);
            // The frame colour sits in the min column under the bar colour box, with the same
            // width.
            cbFrameColor->setGeometry(cbMinValueColor->x(), y, cbMinValueColor->width(), kRowHeight);
            y += kRowHeight + kGap;
            // The two check boxes stack 21 pixels apart with no gap between them.
            for (QCheckBox *box : {cbGradientDraw, cbShowCellValue}) {
                box->adjustSize();
                box->move(8, y);
                right = std::max(right, box->geometry().right() + 1);
                y += kRowHeight;
            }
            y += kGap;
        }
    } else {
        placeLabel(lblIconSet, 8, y + 3);
        cbIconSet->setGeometry(lblIconSet->geometry().right() + 1 + kGap, y, 200, kRowHeight);
        btnReverseOrder->adjustSize();
        btnReverseOrder->move(cbIconSet->geometry().right() + 1 + kGap, y - 2);
        right = std::max(right, btnReverseOrder->geometry().right() + 1);
        y += kRowHeight + kGap;
        cbShowCellValue->adjustSize();
        cbShowCellValue->move(8, y);
        right = std::max(right, cbShowCellValue->geometry().right() + 1);
        y += kRowHeight + kGap;
        // The icon rows, the last icon on top.
        TtvxIconRuleControls &c = FIconRuleControls;
        const TImageList *images = Rule()->ImageList();
        // An icon row is at least 21 pixels high and 6 more than the images: 16-pixel images give
        // 22, and with no image list 16 is assumed.
        const int rowHeight = std::max(kRowHeight, (images ? images->Height() : 16) + 6);
        int info = 0;
        for (const TtvxIconRuleControl &row : c.Rows) {
            row.Info->adjustSize();
            info = std::max(info, row.Info->width());
        }
        // The rule column starts after the 100-pixel icon combo and the info text, at least 106
        // further on. E.g. info text 120 wide gives max(106, 132) = 132, so ruleX is 240, valueX
        // 296 and typeX 402.
        const int ruleX = 8 + 100 + std::max(106, info + 2 * kGap);
        const int valueX = ruleX + 50 + kGap, typeX = valueX + 100 + kGap;
        // The Value and Type headings stand over their columns; the rule column has no heading.
        placeLabel(c.lblIcon, 8, y);
        placeLabel(c.lblValue, valueX, y);
        placeLabel(c.lblValueType, typeX, y);
        y += c.lblIcon->height() + 2;
        // Walked from the last icon down, so the highest icon is placed at the top.
        for (int i = int(c.Rows.size()) - 1; i >= 0; --i) {
            const TtvxIconRuleControl &row = c.Rows[size_t(i)];
            row.Icon->setGeometry(8, y, 100, rowHeight);
            row.Info->move(8 + 100 + kGap, y + (rowHeight - row.Info->height()) / 2);
            if (row.Rule) {
                // The 21-pixel threshold controls are centred in a taller icon row; e.g. a
                // 30-pixel row puts them 4 pixels down.
                const int top = y + (rowHeight - kRowHeight) / 2;
                row.Rule->setGeometry(ruleX, top, 50, kRowHeight);
                row.Value->setGeometry(valueX, top, 100, kRowHeight);
                row.ValueType->setGeometry(typeX, top, kListWidth, kRowHeight);
            }
            y += rowHeight + kGap;
        }
        // Without rows the threshold columns are empty and do not widen the frame.
        if (!c.Rows.empty())
            right = std::max(right, typeX + kListWidth);
    }
    placeLabel(lblExample, 8, y);
    y += lblExample->height() + 2;
    pbScale->move(8, y);
    y += pbScale->height() + 8;
    // Adds an 8-pixel margin on the right; the size is fixed so the frame takes exactly what
    // shows.
    setFixedSize(std::max(right, pbScale->geometry().right() + 1) + 8, y);
}

bool TtvxContinuousHighlightEditorFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == pbScale && AEvent->type() == QEvent::Paint) {
        // This takes over pbScale's paint event; returning true stops the widget's own painting.
        QPainter painter(pbScale);
        TCanvas canvas(&painter);
        const TRect box(0, 0, pbScale->width(), pbScale->height());
        // A clear brush draws the rectangle as an outline only; the example is drawn 2 pixels
        // inside it.
        canvas.Brush().Style = bsClear;
        canvas.Rectangle(box);
        Rule()->DrawExample(canvas, TRect(box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2));
        return true;
    }
    return TtvxCustomHighlightEditorFrame::eventFilter(AWatched, AEvent);
}
