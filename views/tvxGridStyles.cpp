/*
 * Gives the grid and popup style sets their display names and default colours. Names come from a
 * key table indexed like the styles, looked up in the engine's text resources. The slice set first
 * takes the base grid's eight defaults and then sets its own five styles.
 */
#include "views/tvxGridStyles.h"

#include "engine/tvxRes.h"

namespace {

// The text-table keys of the grid styles' names, by index.
constexpr const char *kStyleNameKeys[] = {
    "sCaptionArea", "sHeaderArea", "sHeaderCells", "sHeaderCellsSelected", "sDataArea",
    "sDataCells", "sDataCellsSelected", "sStatusArea", "sActiveDimension", "sInactiveDimension",
    "sMeasure", "sDataCellsTotals", "sFieldsItem",
};

} // namespace

QString TtvxCustomGridStyles::GetStyleName(int Index) const
{
    // Both bounds apply: a base grid set asked for index 9 fails the GetLastStyleIndex check of 7
    // and gets "9", and so does a negative index.
    if (Index >= 0 && Index <= GetLastStyleIndex() && Index < int(std::size(kStyleNameKeys)))
        return GetResources()->Get(QLatin1String(kStyleNameKeys[Index]));
    return QString::number(Index);
}

void TtvxCustomGridStyles::SetDefaultColors()
{
    CaptionArea()->Update(0xEBFFFF, 0xFFFFFF, clBlack, tgdHorizontal, true);
    HeaderArea()->Update(clBtnFace, clNone, clBlack, tgdNone, true);
    HeaderCells()->Update(clBtnFace, clNone, clBlack, tgdNone, true);
    HeaderCellsSelected()->Update(clBtnShadow, clNone, clBtnText, tgdNone, true);
    DataArea()->Update(0xFFFFFF, clNone, 0x808080, tgdNone, true);
    DataCells()->Update(0xFFFFFF, clNone, clBlack, tgdNone, true);
    DataCellsSelected()->Update(clHighlight, clNone, clHighlightText, tgdNone, true);
    StatusArea()->Update(clBtnFace, clNone, clBlack, tgdNone, true);
}

void TtvxSliceGridStyles::SetDefaultColors()
{
    // The base call comes first so that indices 0 to 7 are set before the five slice-only styles.
    TtvxCustomGridStyles::SetDefaultColors();
    ActiveDimension()->Update(clActiveCaption, clGradientActiveCaption, clCaptionText, tgdHorizontal, true);
    InactiveDimension()->Update(clInactiveCaption, clGradientInactiveCaption, clInactiveCaptionText, tgdHorizontal,
                                true);
    Measure()->Update(0x008000, 0xC0DCC0, clCaptionText, tgdHorizontal, true);
    DataCellsTotals()->Update(0xEBFFFF, 0xFFFFFF, clBlack, tgdNone, true);
    FieldsItem()->Update(0xC0DCC0, clNone, clCaptionText, tgdNone, true);
}

void TtvxPopupStyles::SetDefaultColors()
{
    // The popup set has its own three defaults and does not share the grid's, because
    // TtvxPopupStyles derives from TtvxCustomThemeStyles directly.
    Footer()->Update(clBtnFace, clNone, clBlack, tgdNone, true);
    DataItem()->Update(0xFFFFFF, clNone, clBlack, tgdNone, true);
    DataItemSelected()->Update(clHighlight, clNone, clHighlightText, tgdNone, true);
}
