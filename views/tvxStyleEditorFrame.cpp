/*
 * Edits one theme style: the fill gradient kind, two fill colors, the text color, the font style
 * flags, and a preview box. Localize fills the choice lists once, and SetStyle loads the style
 * into the controls. Every later control change runs ControlChanged, which writes all the controls
 * back into the style. FLoading blocks that write-back while the code itself sets the controls.
 * Edit wraps a frame in a modal dialog; the style takes each change as it is made, and the
 * returned value only tells whether OK closed it.
 */
#include "views/tvxStyleEditorFrame.h"

#include "views/tvxColorBox.h"
#include "views/tvxDialogTexts.h"

#include "engine/tvxThemeStyle.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace {

// The item position in the fill combo is used directly as the gradient direction value, so this
// order must follow TtvxThemeGradientDirection.
const char *const kFillStyleKeys[] = {
    "sSolidColor",         "sHorzGradient",        "sVertGradient",        "sHorzCenterGradient", "sVertCenterGradient",
    "sDiag1Gradient",      "sDiag2Gradient",       "sDiag1CenterGradient", "sDiag2CenterGradient", "sCorner1Gradient",
    "sCorner2Gradient",    "sCorner3Gradient",     "sCorner4Gradient",     "sCenterGradient"};
// Item i maps to font style bit 1 << i, so this order must follow the TFontStyles bits.
const char *const kFontStyleKeys[] = {"sBold", "sItalic", "sUnderline", "sStrikeOut"};
constexpr TtvxColorBoxStyle kColorChoices =
    cbStandardColors | cbExtendedColors | cbSystemColors | cbIncludeNone | cbCustomColor | cbPrettyNames;

} // namespace

void DrawStyleExample(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle)
{
    ACanvas.Brush().Style = bsClear;
    ACanvas.Rectangle(ARect);
    if (!AStyle)
        return;
    TRect inner(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
    // The background is painted only when a gradient or fill color is set; otherwise the frame
    // stays clear. A null style leaves just the frame.
    if (AStyle->GradientDirection() != tgdNone || AStyle->FillColor() != clNone)
        DrawStyledBackground(ACanvas, inner, *AStyle);
    ACanvas.Font().Assign(*AStyle->Font());
    // A text color of clNone falls back to clWindowText, so the sample is never invisible.
    ACanvas.Font().SetColor(AStyle->TextColor() == clNone ? clWindowText : AStyle->TextColor());
    ACanvas.Brush().Style = bsClear;
    ACanvas.DrawText(tvxText("sExampleString"), inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

TtvxStyleEditorFrame::TtvxStyleEditorFrame(QWidget *AParent) : QWidget(AParent)
{
    lblFillStyle = new QLabel(this);
    cbFillStyle = new QComboBox(this);
    lblFillColor1 = new QLabel(this);
    cbFillColor1 = new TtvxColorBox(this);
    lblFillColor2 = new QLabel(this);
    cbFillColor2 = new TtvxColorBox(this);
    lblTextColor = new QLabel(this);
    cbTextColor = new TtvxColorBox(this);
    lblTextStyle = new QLabel(this);
    cbTextStyle = new QListWidget(this);
    lblExample = new QLabel(this);
    PaintBox1 = new QWidget(this);
    PaintBox1->setFixedSize(145, 58);
    // The event filter paints this preview box and turns a double click on it into a color swap.
    PaintBox1->installEventFilter(this);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // The left column holds label/control pairs on rows 0..7. The right column has the style list
    // over rows 1..3, its example label on row 4 and the preview on rows 5..7.
    for (auto [label, control] : {std::pair<QWidget *, QWidget *>{lblFillStyle, cbFillStyle}, {lblFillColor1, cbFillColor1},
                                  {lblFillColor2, cbFillColor2}, {lblTextColor, cbTextColor}}) {
        grid->addWidget(label, row++, 0);
        grid->addWidget(control, row++, 0);
    }
    grid->addWidget(lblTextStyle, 0, 1);
    grid->addWidget(cbTextStyle, 1, 1, 3, 1);
    grid->addWidget(lblExample, 4, 1);
    grid->addWidget(PaintBox1, 5, 1, 3, 1, Qt::AlignTop);
    grid->setColumnMinimumWidth(0, 217);
    setMinimumSize(370, 154);

    connect(cbFillStyle, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    for (TtvxColorBox *box : {cbFillColor1, cbFillColor2, cbTextColor})
        box->OnChange = [this] { ControlChanged(); };
    connect(cbTextStyle, &QListWidget::itemChanged, this, [this] { ControlChanged(); });
}

void TtvxStyleEditorFrame::Localize()
{
    // A second call would add every item again.
    if (FLocalized)
        return;
    FLocalized = true;
    // Adding the first combo item and setting check states both fire the change signals. FLoading
    // keeps them from writing into a style.
    FLoading = true;
    for (TtvxColorBox *box : {cbFillColor1, cbFillColor2, cbTextColor})
        box->SetStyle(kColorChoices);
    lblFillStyle->setText(tvxLabelText("sFillStyle"));
    lblFillColor1->setText(Format(tvxText("sFillColor"), {Variant(1)}) + QLatin1Char(':'));
    lblFillColor2->setText(Format(tvxText("sFillColor"), {Variant(2)}) + QLatin1Char(':'));
    lblTextStyle->setText(tvxLabelText("sTextStyle"));
    lblTextColor->setText(tvxLabelText("sTextColor"));
    lblExample->setText(tvxLabelText("sExample"));
    for (const char *key : kFillStyleKeys)
        cbFillStyle->addItem(tvxText(key));
    for (const char *key : kFontStyleKeys) {
        auto *item = new QListWidgetItem(tvxText(key), cbTextStyle);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FLoading = false;
}

void TtvxStyleEditorFrame::SetStyle(TtvxCustomThemeStyle *Value)
{
    FStyle = Value;
    // A null style leaves the controls as they were, and the preview shows an empty frame.
    if (FStyle) {
        FLoading = true;
        cbFillStyle->setCurrentIndex(FStyle->GradientDirection());
        cbFillColor1->SetSelected(FStyle->FillColor());
        cbFillColor2->SetSelected(FStyle->GradientColor());
        cbTextColor->SetSelected(FStyle->TextColor());
        for (int i = 0; i < cbTextStyle->count(); ++i)
            cbTextStyle->item(i)->setCheckState(FStyle->Font()->Style() & (1 << i) ? Qt::Checked : Qt::Unchecked);
        FLoading = false;
    }
    PaintBox1->update();
}

void TtvxStyleEditorFrame::ControlChanged()
{
    // Nothing is written while controls are being loaded or when no style is set.
    if (FLoading || !FStyle)
        return;
    // An index of -1 from an empty combo is clamped to 0.
    FStyle->SetGradientDirection(TtvxThemeGradientDirection(qMax(0, cbFillStyle->currentIndex())));
    FStyle->SetFillColor(cbFillColor1->Selected());
    FStyle->SetGradientColor(cbFillColor2->Selected());
    FStyle->SetTextColor(cbTextColor->Selected());
    TFontStyles styles = 0;
    for (int i = 0; i < cbTextStyle->count(); ++i)
        if (cbTextStyle->item(i)->checkState() == Qt::Checked)
            styles |= TFontStyles(1 << i);
    // Only the style flags change on this copy of the font, so its name and size stay as they
    // were.
    TFont font;
    font.Assign(*FStyle->Font());
    font.SetStyle(styles);
    FStyle->SetFont(&font);
    PaintBox1->update();
}

void TtvxStyleEditorFrame::SwapFillColors()
{
    if (!FStyle)
        return;
    const TColor fill = FStyle->FillColor();
    FStyle->SetFillColor(FStyle->GradientColor());
    FStyle->SetGradientColor(fill);
    // The style is written first, then the boxes are set under FLoading, so ControlChanged does
    // not run in between.
    FLoading = true;
    cbFillColor1->SetSelected(FStyle->FillColor());
    cbFillColor2->SetSelected(FStyle->GradientColor());
    FLoading = false;
    PaintBox1->update();
}

bool TtvxStyleEditorFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The paint is handled here and not passed on, since the box has no painting of its own.
    if (AWatched == PaintBox1 && AEvent->type() == QEvent::Paint) {
        QPainter painter(PaintBox1);
        TCanvas canvas(&painter);
        DrawStyleExample(canvas, TRect(0, 0, PaintBox1->width(), PaintBox1->height()), FStyle);
        return true;
    }
    if (AWatched == PaintBox1 && AEvent->type() == QEvent::MouseButtonDblClick) {
        SwapFillColors();
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// --- dialog ---

bool TtvxStyleEditorFrame::Edit(TtvxCustomThemeStyle *AStyle)
{
    // The frame is a child of the dialog on the stack and goes with it.
    QDialog form;
    form.setWindowTitle(tvxText("sStyleEditor"));
    auto *frame = new TtvxStyleEditorFrame(&form);
    frame->move(6, 6);
    frame->Localize();
    frame->SetStyle(AStyle);
    frame->resize(frame->sizeHint().expandedTo(frame->minimumSize()));
    auto *cancel = new QPushButton(tvxText("sCancelBtn"), &form);
    auto *ok = new QPushButton(tvxText("sOkBtn"), &form);
    ok->setDefault(true);
    // Margins are 6 pixels. Example: a frame 370 wide at y 6 and 154 high gives width 382, and top
    // = 159 + 1 + 6 = 166. Cancel sits 6 from the right edge, and OK sits left of it with a
    // 6-pixel gap.
    const int width = frame->width() + 12;
    const QSize button = cancel->sizeHint();
    const int top = frame->geometry().bottom() + 1 + 6;
    cancel->setGeometry(width - 6 - button.width(), top, button.width(), button.height());
    ok->setGeometry(width - 2 * button.width() - 12, top, button.width(), button.height());
    form.setFixedSize(width, top + button.height() + 6);
    // Each button closes the dialog with its own result, which ExecModal returns for the mrOk
    // test.
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
    return ExecModal(&form) == mrOk;
}
