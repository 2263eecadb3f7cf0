#include "views/tvxGridStyles.h"

namespace {

// Names of the grid styles by index: the text-table key and its built-in text.
struct StyleName {
    const char *key;
    const char *text;
};
constexpr StyleName kStyleNames[] = {
    {"sCaptionArea", "Caption area"},
    {"sHeaderArea", "Header area"},
    {"sHeaderCells", "Header cells"},
    {"sHeaderCellsSelected", "Header cells (selected)"},
    {"sDataArea", "Data area"},
    {"sDataCells", "Data cells"},
    {"sDataCellsSelected", "Data cells (selected)"},
    {"sStatusArea", "Status area"},
    {"sActiveDimension", "Active dimension"},
    {"sInactiveDimension", "Inactive dimension"},
    {"sMeasure", "Resúmen"},
    {"sDataCellsTotals", "Data cells (totals)"},
    {"sFieldsItem", "Fields item"},
};

} // namespace

QString TtvxCustomGridStyles::GetStyleName(int Index) const
{
    if (Index >= 0 && Index <= GetLastStyleIndex() && Index < int(std::size(kStyleNames)))
        return QString::fromUtf8(kStyleNames[Index].text);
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
    Footer()->Update(clBtnFace, clNone, clBlack, tgdNone, true);
    DataItem()->Update(0xFFFFFF, clNone, clBlack, tgdNone, true);
    DataItemSelected()->Update(clHighlight, clNone, clHighlightText, tgdNone, true);
}
