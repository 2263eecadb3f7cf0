/*
 * Shows a drop-down of colour swatches whose entries SetStyle rebuilds from the style flags, each
 * entry keeping its TColor in the user data role. SetSelected picks the first fixed entry holding
 * a colour, or else puts the colour into the custom entry when there is one. Choosing the custom
 * entry opens a colour dialog. OnChange fires after each user activation, whether or not the
 * dialog was accepted.
 */
#include "views/tvxColorBox.h"

#include "platform/widgets/Dialogs.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

// The groups are added in the order these tables list them, so the tables' order is the list
// order.
constexpr TColor kStandard[] = {clBlack, clMaroon, clGreen, clOlive, clNavy,    clPurple, clTeal, clGray,
                                clSilver, clRed,   clLime,  clYellow, clBlue,   clFuchsia, clAqua, clWhite};
constexpr TColor kExtended[] = {clMoneyGreen, clSkyBlue, clCream, clMedGray};
constexpr TColor kSystem[] = {
    clScrollBar,  clBackground,    clActiveCaption, clInactiveCaption, clMenu,     clWindow,     clWindowFrame,
    clMenuText,   clWindowText,    clCaptionText,   clActiveBorder,    clInactiveBorder, clAppWorkSpace,
    clHighlight,  clHighlightText, clBtnFace,       clBtnShadow,       clGrayText, clBtnText, clInactiveCaptionText,
    clBtnHighlight, clInfoText,    clInfoBk,        clHotLight,        clGradientActiveCaption,
    clGradientInactiveCaption, clMenuHighlight, clMenuBar};
constexpr int kColorRole = Qt::UserRole;

// A black outline is always drawn, but the fill only for a real colour, so clNone shows as an
// empty box. The low byte of the RGB value is read as red, the next as green and the third as
// blue.
QIcon swatch(TColor AColor)
{
    QPixmap p(16, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    const quint32 rgb = ColorToRGB(AColor);
    if (AColor != clNone)
        painter.setBrush(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

QString nameOf(TColor AColor, bool APretty)
{
    const QString name = ColorToString(AColor);
    return APretty && name.startsWith(QLatin1String("cl")) ? name.mid(2) : name;
}

} // namespace

TtvxColorBox::TtvxColorBox(QWidget *AParent) : QComboBox(AParent)
{
    // Fills the list from the default style.
    SetStyle(FStyle);
    connect(this, &QComboBox::activated, this, [this](int AIndex) { Chosen(AIndex); });
}

void TtvxColorBox::SetStyle(TtvxColorBoxStyle AStyle)
{
    FStyle = AStyle;
    // Signals are blocked during the rebuild, so clearing and adding fire no activation.
    const QSignalBlocker block(this);
    clear();
    const bool pretty = AStyle & cbPrettyNames;
    auto add = [&](TColor AColor, const QString &AName) { addItem(swatch(AColor), AName, QVariant::fromValue(AColor)); };
    if (AStyle & cbIncludeNone)
        add(clNone, pretty ? QStringLiteral("None") : QStringLiteral("clNone"));
    if (AStyle & cbStandardColors)
        for (TColor c : kStandard)
            add(c, nameOf(c, pretty));
    if (AStyle & cbExtendedColors)
        for (TColor c : kExtended)
            add(c, nameOf(c, pretty));
    if (AStyle & cbSystemColors)
        for (TColor c : kSystem)
            add(c, nameOf(c, pretty));
    // Without the custom flag there is no custom entry, and the index stays -1.
    FCustomIndex = -1;
    if (AStyle & cbCustomColor) {
        FCustomIndex = count();
        add(clBlack, QStringLiteral("Custom..."));
    }
}

TColor TtvxColorBox::Selected() const
{
    // With no current entry the selection is clNone.
    return currentIndex() >= 0 ? currentData(kColorRole).value<TColor>() : clNone;
}

void TtvxColorBox::SetSelected(TColor AColor)
{
    const QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i)
        if (i != FCustomIndex && itemData(i, kColorRole).value<TColor>() == AColor) {
            setCurrentIndex(i);
            return;
        }
    if (FCustomIndex >= 0) {
        // A colour not in the list is stored in the custom entry, which takes that colour's
        // swatch.
        setItemData(FCustomIndex, QVariant::fromValue(AColor), kColorRole);
        setItemIcon(FCustomIndex, swatch(AColor));
        setCurrentIndex(FCustomIndex);
    } else {
        // Without a custom entry, an unknown colour clears the selection.
        setCurrentIndex(-1);
    }
}

void TtvxColorBox::Chosen(int AIndex)
{
    if (AIndex == FCustomIndex) {
        const quint32 rgb = ColorToRGB(Selected());
        // The dialog starts from the colour stored in the custom entry.
        QColorDialog dialog(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), this);
        if (ExecModal(&dialog) == QDialog::Accepted) {
            const QColor c = dialog.selectedColor();
            // Packs red into the low byte, the reverse of the reading in swatch.
            SetSelected(TColor(c.red() | (c.green() << 8) | (c.blue() << 16)));
        }
    }
    // Fires even when the dialog was cancelled.
    if (OnChange)
        OnChange();
}
