// The pivot of a slice as a worksheet: corner, field captions, merged or
// repeated headers, then the data cells.
#include "export/tvxBIFFExport.h"

#include "export/BiffWorkbook.h"
#include "export/tvxExportCells.h"

#include "slice/tvxAxisTextBuilder.h"
#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Format.h"

std::unique_ptr<TBiffSheet> TtvxBIFFExport::ExportSlice(TBiffWorkbook &AWorkbook)
{
    TtvxSlice *slice = Slice();
    const TtvxAxisContainer *x = slice->XAxisContainer(), *y = slice->YAxisContainer();
    // Header rows of the columns and header columns of the rows as the axes show them: one per
    // visible level, or for a tree-like axis one for its members and one for the measures it holds.
    const int xDepth = TCustomAxisTextBuilder::HeaderDepth(x), yDepth = TCustomAxisTextBuilder::HeaderDepth(y);
    CheckLimits(qint64(xDepth) + 1 + slice->RowCount(), qint64(yDepth) + slice->ColCount());

    std::unique_ptr<TBiffSheet> sheet = NewSheet(AWorkbook);
    const int cornerXF = FStyleCache->GetStyleID(Style(1), taCenter, nullptr);
    const int captionXF = FStyleCache->GetStyleID(Style(8), taLeftJustify, nullptr);
    const int measureXF = FStyleCache->GetStyleID(Style(10), taLeftJustify, nullptr);
    auto captionCell = [&](int ACol, int ARow, const TtvxLevelCaption &ACaption) {
        WriteTextCell(ACol, ARow, ACaption.IsMeasure ? measureXF : captionXF, ACaption.Text);
    };

    // The corner: above the row captions when the columns have fields, the whole header height otherwise.
    const bool columnFields = x->RealLevelCount() > 0;
    const int cornerRows = columnFields ? xDepth : xDepth + 1;
    for (int r = 0; r < cornerRows; ++r)
        for (int c = 0; c < yDepth; ++c)
            sheet->AddCell(std::make_unique<TBiffCell>(r, c, cornerXF));
    if (cornerRows > 0 && yDepth > 0)
        sheet->MergeCells({0, 0, yDepth - 1, cornerRows - 1});
    FStartCol = 0;
    if (columnFields) {
        for (const TtvxLevelCaption &caption : HeaderCaptions(*slice, y))
            captionCell(FStartCol++, xDepth, caption);
        int col = FStartCol;
        for (const TtvxLevelCaption &caption : HeaderCaptions(*slice, x))
            captionCell(col++, 0, caption);
    }

    FStartCol = yDepth;
    FStartRow = 1;
    if (xDepth > 0)
        TraverseAxis(x, 0, LastHeaderLevel(x), 0,
                     [this](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) { return ExportColumnHeader(h); });
    FStartCol = 0;
    FStartRow = xDepth + 1;
    if (yDepth > 0)
        TraverseAxis(y, 0, LastHeaderLevel(y), 0,
                     [this](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) { return ExportRowHeader(h); });
    FStartCol = yDepth;
    ExportSliceData();
    return sheet;
}

void TtvxBIFFExport::ExportSliceData()
{
    TtvxSlice *slice = Slice();
    TtvxMeasureCell cell;
    for (int r = 0; r < slice->RowCount(); ++r) {
        for (int c = 0; c < slice->ColCount(); ++c) {
            slice->GetMeasureCell(c, r, cell);
            const TtvxExportCell how = ClassifyCell(*slice, cell);
            const TtvxCustomThemeStyle *style = Style(cell.IsTotal || cell.IsGrandTotal ? 11 : 5);
            const int col = c + FStartCol, row = r + FStartRow;
            if (how.Kind == TtvxCellKind::Date) {
                WriteDateCell(col, row, style, cell.Alignment, how.Format, cell.Value.AsDateTime(), how.DateType);
                continue;
            }
            const int xf = FStyleCache->GetStyleID(style, cell.Alignment, how.Format);
            int rank = 0;
            if (how.Kind == TtvxCellKind::Blank)
                FCurrentSheet->AddCell(std::make_unique<TBiffCell>(row, col, xf));
            else if (how.Kind == TtvxCellKind::Rank && TryStrToInt(cell.StrValue.trimmed(), rank))
                FCurrentSheet->AddCell(std::make_unique<TBiffNumberCell>(row, col, xf, double(rank)));
            else if (how.Kind == TtvxCellKind::Number)
                FCurrentSheet->AddCell(std::make_unique<TBiffNumberCell>(row, col, xf, cell.Value.AsDouble()));
            else // percentages, texts, and a rank whose text is no whole number
                WriteTextCell(col, row, xf, cell.StrValue);
        }
        DoProgress(r);
    }
}

bool TtvxBIFFExport::ExportColumnHeader(const TtvxSliceDrawHeader &AHeader)
{
    const TtvxCellRect &t = AHeader.TreeRect;
    const int text = FWB->AddString(CellText(AHeader.Text));
    const int xf = FStyleCache->GetStyleID(Style(2), AHeader.Alignment, nullptr);
    const int col = t.Cell + FStartCol;
    // A tree-like axis puts its members on one header row and its measures on the next; the
    // level of a header counts the levels folded away and the measures level, which take no row.
    const int row = TCustomAxisTextBuilder::HeaderPlace(Slice()->XAxisContainer(), AHeader) + FStartRow;
    if (FRepeatValues)
        for (int k = 0; k < t.SizeLevel; ++k)
            WriteHeaderCell(col, row + k, xf, text, 1, t.SizeCell);
    else
        WriteHeaderCell(col, row, xf, text, t.SizeLevel, t.SizeCell);
    return false;
}

bool TtvxBIFFExport::ExportRowHeader(const TtvxSliceDrawHeader &AHeader)
{
    const TtvxCellRect &t = AHeader.TreeRect;
    const int text = FWB->AddString(CellText(AHeader.Text));
    const int xf = FStyleCache->GetStyleID(Style(2), AHeader.Alignment, nullptr);
    // The same places across the columns of a tree-like row axis.
    const int col = TCustomAxisTextBuilder::HeaderPlace(Slice()->YAxisContainer(), AHeader) + FStartCol;
    if (FRepeatValues)
        for (int k = 0; k < t.SizeCell; ++k)
            WriteHeaderCell(col, t.Cell + FStartRow + k, xf, text, 1, t.SizeLevel);
    else
        WriteHeaderCell(col, t.Cell + FStartRow, xf, text, t.SizeCell, t.SizeLevel);
    return false;
}
