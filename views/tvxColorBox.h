#pragma once
// A colour drop-down list: standard, extended and system colours by readable name, an
// entry for no colour and an entry that picks any colour.

#include "platform/graphics/Color.h"

#include <QComboBox>

#include <functional>

enum TtvxColorBoxOption : quint8 {
    cbStandardColors = 1, cbExtendedColors = 2, cbSystemColors = 4, cbIncludeNone = 8, cbCustomColor = 16,
    cbPrettyNames = 32
};
using TtvxColorBoxStyle = quint8;

class TtvxColorBox : public QComboBox {
public:
    explicit TtvxColorBox(QWidget *AParent = nullptr);

    void SetStyle(TtvxColorBoxStyle AStyle);
    TColor Selected() const;
    // Selects the colour's entry; a colour without one takes the custom entry.
    void SetSelected(TColor AColor);

    std::function<void()> OnChange; // the user chose a colour

private:
    void Chosen(int AIndex);

    TtvxColorBoxStyle FStyle = cbStandardColors | cbExtendedColors | cbSystemColors;
    int FCustomIndex = -1; // the "Custom..." entry; -1 without one
};
