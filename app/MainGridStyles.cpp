/*
 * Gives each of the slice grid's thirteen theme styles its colours from one table and the same
 * font. Each row names a style with its text, fill and gradient colours and the gradient's
 * direction; rows with no gradient pair clNone with tgdNone.
 */
#include "app/MainGridStyles.h"

#include "views/tvxGridStyles.h"

namespace {

// Red 255, green 255, blue 235.
constexpr TColor kLightYellow = 15466495;

} // namespace

void SetMainGridStyles(TtvxSliceGridStyles &styles)
{
    const struct {
        TtvxCustomThemeStyle *style;
        TColor text, fill, gradient;
        TtvxThemeGradientDirection direction;
    } table[] = {
        {styles.CaptionArea(), clBlack, kLightYellow, clWhite, tgdHorizontal},
        {styles.HeaderArea(), clBlack, clBtnFace, clNone, tgdNone},
        {styles.HeaderCells(), clBlack, clBtnFace, clNone, tgdNone},
        {styles.HeaderCellsSelected(), clBtnText, clBtnShadow, clNone, tgdNone},
        {styles.DataArea(), clGray, clWhite, clNone, tgdNone},
        {styles.DataCells(), clBlack, clWhite, clNone, tgdNone},
        {styles.DataCellsSelected(), clHighlightText, clHighlight, clNone, tgdNone},
        {styles.StatusArea(), clBlack, clBtnFace, clNone, tgdNone},
        {styles.ActiveDimension(), clCaptionText, clActiveCaption, clGradientActiveCaption, tgdHorizontal},
        {styles.InactiveDimension(), clInactiveCaptionText, clInactiveCaption, clGradientInactiveCaption, tgdHorizontal},
        {styles.Measure(), clCaptionText, clGreen, clMoneyGreen, tgdHorizontal},
        {styles.DataCellsTotals(), clBlack, kLightYellow, clWhite, tgdNone},
        {styles.FieldsItem(), clCaptionText, clMoneyGreen, clNone, tgdNone},
    };
    // One font object serves every row: its name, its height of -11 and its window-text colour are
    // set once, before the loop.
    TFont font;
    font.SetName(QStringLiteral("MS Sans Serif"));
    font.SetHeight(-11);
    font.SetColor(clWindowText);
    // Each row goes through the same five setters in the same order, so styling another area takes
    // only another table row.
    for (const auto &row : table) {
        row.style->SetFont(&font);
        row.style->SetTextColor(row.text);
        row.style->SetFillColor(row.fill);
        row.style->SetGradientColor(row.gradient);
        row.style->SetGradientDirection(row.direction);
    }
}
