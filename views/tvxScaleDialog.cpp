/*
 * A fixed-size dialog that picks a zoom percentage, either from six preset radio items or from a
 * last, custom item backed by a spin box placed inside the group. SetScale fills the spin box and
 * selects the preset that names the value, or the custom item if none does. Picking a preset
 * copies its percentage into the spin box, and editing the spin box selects the custom item.
 * FBlockChange separates the two directions, so the dialog's own changes to the spin box do not
 * select the custom item.
 */
#include "views/tvxScaleDialog.h"

#include "views/tvxDialogControls.h"
#include "views/tvxDialogTexts.h"

#include "platform/widgets/Dialogs.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {
constexpr int kBorder = 6;
constexpr int kClientWidth = 177, kClientHeight = 217, kGroupHeight = 185;
} // namespace

TtvxScaleDialogForm::TtvxScaleDialogForm(QWidget *AOwner) : QDialog(AOwner)
{
    setFixedSize(kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);
    setWindowTitle(tvxText("sScale"));
    rgScale = new TtvxRadioGroupBox(this);
    rgScale->setGeometry(kBorder, kBorder, kClientWidth, kGroupHeight);
    rgScale->setTitle(tvxLabelText("sScale"));
    QStringList items;
    // Every item shows the text its own text names: the percentages stay, "sCustom" is translated.
    for (const char *item : {"300%", "200%", "100%", "75%", "50%", "25%", "sCustom"})
        items << tvxText(item);
    items.last() += QLatin1Char(':');
    rgScale->SetItems(items);
    rgScale->OnClick = [this](int AIndex) { ItemClicked(AIndex); };

    spCustomScale = new QSpinBox(rgScale);
    // Custom scales run from 10 to 400 percent.
    spCustomScale->setRange(10, 400);
    spCustomScale->setFixedWidth(50);
    const QRect client = rgScale->contentsRect();
    const int spinHeight = spCustomScale->sizeHint().height();
    // The spin box sits in the group's bottom-right corner, one border in from the client edges.
    // The +1 turns QRect's inclusive right and bottom edges into exclusive ones.
    spCustomScale->move(client.right() + 1 - kBorder - 50, client.bottom() + 1 - kBorder - spinHeight);
    spCustomScale->raise();
    connect(spCustomScale, &QSpinBox::valueChanged, this, [this] {
        if (!FBlockChange)
            rgScale->SetItemIndex(rgScale->Count() - 1);
    });

    OkBtn = new QPushButton(tvxText("sOkBtn"), this);
    CancelBtn = new QPushButton(tvxText("sCancelBtn"), this);
    // (177 − 6) / 2 = 85 each, so two buttons and the border between them take 176 of the 177
    // client pixels.
    const int buttonWidth = (kClientWidth - kBorder) / 2;
    const int top = kBorder + kGroupHeight + kBorder;
    // The buttons fill what is left under the group: 177 + 6 − 197 = 26 pixels high.
    OkBtn->setGeometry(kBorder, top, buttonWidth, kClientHeight + kBorder - top);
    CancelBtn->setGeometry(kBorder + buttonWidth + kBorder, top, buttonWidth, kClientHeight + kBorder - top);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TtvxScaleDialogForm::ItemPercentage(int AIndex) const
{
    const QString text = rgScale->Item(AIndex)->text();
    if (!text.endsWith(QLatin1Char('%')))
        return 0;
    // "75%" gives 75. Text before the "%" that is no number gives 0, because toInt returns 0 then.
    return text.chopped(1).toInt();
}

void TtvxScaleDialogForm::SetScale(int Value)
{
    FBlockChange = true;
    spCustomScale->setValue(Value);
    FBlockChange = false;
    const int presets = rgScale->Count() - 1;
    // Starts at the custom item, and the first preset whose percentage equals Value replaces it.
    // For example, 75 picks "75%", while 120 stays on custom.
    int chosen = presets;
    for (int i = 0; i < presets && chosen == presets; ++i)
        if (ItemPercentage(i) == Value)
            chosen = i;
    rgScale->SetItemIndex(chosen);
}

int TtvxScaleDialogForm::Scale() const
{
    const int index = rgScale->ItemIndex();
    // The custom item returns the spin box value, a preset its percentage, and no selection (-1)
    // returns 0.
    return index == rgScale->Count() - 1 ? spCustomScale->value() : index >= 0 ? ItemPercentage(index) : 0;
}

void TtvxScaleDialogForm::ItemClicked(int AIndex)
{
    // The custom item keeps the spin box's current value.
    if (AIndex == rgScale->Count() - 1)
        return;
    FBlockChange = true;
    spCustomScale->setValue(ItemPercentage(AIndex));
    FBlockChange = false;
}

bool TtvxScaleDialogForm::Execute()
{
    const bool ok = ExecModal(this) == mrOk;
    // The dialog is freed once control returns to the event loop, so it must not be used after
    // Execute.
    deleteLater();
    return ok;
}
