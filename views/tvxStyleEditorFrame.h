#pragma once
// The style frame: fill style, two fill colours, text colour and font style of a cell
// style, with an example. It changes the style it is given at once; the style dialog
// around it therefore cannot undo on Cancel.

#include <QWidget>

class QLabel;
class QListWidget;
class QComboBox;
class TCanvas;
class TtvxColorBox;
class TtvxCustomThemeStyle;
struct TRect;

// The example both the style frame and the range-rule frame paint: the styled
// background and a line of text in the style's font and colour.
void DrawStyleExample(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle);

class TtvxStyleEditorFrame : public QWidget {
public:
    explicit TtvxStyleEditorFrame(QWidget *AParent = nullptr);

    // Shows the style dialog on AStyle; true on OK.
    static bool Edit(TtvxCustomThemeStyle *AStyle);

    void Localize();
    TtvxCustomThemeStyle *Style() const { return FStyle; }
    void SetStyle(TtvxCustomThemeStyle *Value);
    // Swaps the two fill colours (a double click on the example).
    void SwapFillColors();

    QLabel *lblFillStyle, *lblFillColor1, *lblFillColor2, *lblTextColor, *lblTextStyle, *lblExample;
    QComboBox *cbFillStyle;
    TtvxColorBox *cbFillColor1, *cbFillColor2, *cbTextColor;
    QListWidget *cbTextStyle;
    QWidget *PaintBox1;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ControlChanged();

    TtvxCustomThemeStyle *FStyle = nullptr; // not owned
    bool FLocalized = false;
    bool FLoading = false;
};
