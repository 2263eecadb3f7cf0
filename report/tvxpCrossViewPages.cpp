// Printing a cross-tab: the table is laid out in bands of header cells, cut into
// page-sized column and row bands, and handed to the engine page by page with
// the headers repeated as asked; each data row is a band of cell memos.
#include "report/tvxpCrossView.h"

#include "report/tvxpCube.h"
#include "report/tvxpProviders.h"

#include "slice/tvxHeaders.h"
#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportRegistry.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <cmath>

namespace {

// The part of a cut where a memo that reaches beyond it is still left whole.
constexpr double cutTolerance = 5;

// AText broken only between words in AWidth: unchanged when every word fits (the memo wraps
// it so); else the lines that fit in ALines, the one that meets a word wider than AWidth,
// or the last one, ending elided.
QString fitBetweenWords(const QString &AText, const QFont &AFont, double AWidth, int ALines)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QFontMetricsF fm(AFont);
    const QStringList words = AText.split(blanks, Qt::SkipEmptyParts);
    if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return fm.horizontalAdvance(w) <= AWidth; }))
        return AText;
    QStringList lines;
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        const QString joined = line.isEmpty() ? words[i] : line + QLatin1Char(' ') + words[i];
        if (fm.horizontalAdvance(joined) <= AWidth) {
            line = joined;
        } else if (!line.isEmpty() && lines.size() + 1 < ALines && fm.horizontalAdvance(words[i]) <= AWidth) {
            lines << line;
            line = words[i];
        } else {
            const QString rest = QStringList(words.mid(i)).join(QLatin1Char(' '));
            lines << fm.elidedText(line.isEmpty() ? rest : line + QLatin1Char(' ') + rest, Qt::ElideRight, AWidth);
            return lines.join(QLatin1Char('\n'));
        }
    }
    return AText;
}

// A text wider than its memo wraps inside it, whatever its template says.
void wrapWhenWider(TrpxMemoView &AMemo)
{
    if (!AMemo.WordWrap() && !AMemo.Text().isEmpty() && AMemo.CalcWidth() > AMemo.Width() + 0.5)
        AMemo.SetWordWrap(true);
}

// A header caption as it fits its memo. Where the sizes were measured from the texts, or
// narrowed to the page, it stays whole when the memo shows it wrapped, a word wider than
// the memo breaking inside. Otherwise it is broken only between words, and elided where a
// word is wider than the memo.
void fitCaption(TrpxMemoView &AMemo, bool ABreakWords)
{
    if (AMemo.Text().isEmpty() || AMemo.Width() <= 0 || AMemo.Height() <= 0)
        return;
    wrapWhenWider(AMemo);
    if (ABreakWords && AMemo.ShowsWhole(AMemo.Text(), AMemo.Height()))
        return;
    const QFont font = AMemo.Font().ToQFont();
    const double width = AMemo.Width() - 2 * AMemo.GapX();
    // The lines the memo shows whole: a text taller than the memo starts at its top gap.
    const double lineHeight = QFontMetricsF(font).height();
    const double top = std::max(0.0, std::min(AMemo.GapY(), (AMemo.Height() - lineHeight) / 2));
    const int lines = std::max(1, int((AMemo.Height() + 0.5 - top) / lineHeight));
    AMemo.SetText(fitBetweenWords(AMemo.Text(), font, std::max(1.0, width), AMemo.WordWrap() ? lines : 1));
}

// Progress and the stop button stay alive; user input waits, so nothing changes the slice meanwhile.
void keepAlive()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

double sumOf(const std::vector<double> &APrefix, int AFrom, int ATo)
{
    AFrom = std::clamp(AFrom, 0, int(APrefix.size()) - 1);
    ATo = std::clamp(ATo, AFrom, int(APrefix.size()) - 1);
    return APrefix[size_t(ATo)] - APrefix[size_t(AFrom)];
}

} // namespace

// --- report hooks ---

void TtvxpCrossView::BeforeStartReport()
{
    TrpxView::BeforeStartReport();
    FChained.reset();
    PrepareMemos(true);
    // The indexes of the cell being printed, known to the report's script from the start.
    if (TrpxReport *report = Report()) {
        report->SetGlobalVariable(QStringLiteral("RowIndex"), 0);
        report->SetGlobalVariable(QStringLiteral("ColumnIndex"), 0);
    }
}

void TtvxpCrossView::AfterPrint()
{
    TrpxView::AfterPrint();
    // The place a table before it in a chain gave it holds for one print of its band.
    FChained.reset();
}

void TtvxpCrossView::AddSourceObjects()
{
    // Prepared cells are full copies of their templates: nothing to hand to the pages.
}

TtvxSlice *TtvxpCrossView::OtherSlice() const
{
    if (FExternalSlice)
        return FExternalSlice;
    ItvxpSliceGrid *grid = FSliceGridProvider ? FSliceGridProvider->SliceGrid() : nullptr;
    return grid ? grid->GridSlice() : nullptr;
}

void TtvxpCrossView::TakeOtherSlice(TtvxSlice *ASlice)
{
    FSlice = ASlice;
    if (FExternalSlice) {
        UpdateMemoLists();
        return;
    }
    FUseGridAlign = true;
    TrpxStyles *sheet = FSliceGridProvider->Styles();
    if (!sheet)
        ImportColorFromGrid(FSliceGridProvider->SliceGrid());
    // The provider's sizes, unless it is told to leave the report's own.
    if (!FSliceGridProvider->UseReportPaintSizes())
        FPaintSizes->Assign(FSliceGridProvider->PaintSizes());
    UpdateMemoLists();
    if (sheet && sheet->Count() > 0)
        ApplyStyle(sheet->Item(0));
}

void TtvxpCrossView::GetData()
{
    TrpxView::GetData();
    FUseGridAlign = false;
    TtvxSlice *other = OtherSlice();
    if (!other) {
        SayMissing();
        PrintSlice();
        return;
    }
    // The other slice rebuilds the templates and may bring its sizes: the table's own design
    // comes back after the print, also when printing fails, so that printing changes
    // nothing the template stores.
    const QByteArray memos = CurrentMemos(), sizes = CurrentSizes();
    TtvxpCrossPaintSizes paintSizes;
    paintSizes.Assign(FPaintSizes.get());
    auto takeOwnSlice = [&] {
        FSlice = FOwnSlice.get();
        UpdateMemoLists();
        FPaintSizes->Assign(&paintSizes);
        ApplyMemos(memos);
        ApplySizes(sizes);
    };
    try {
        TakeOtherSlice(other);
        PrintSlice();
    } catch (...) {
        takeOwnSlice();
        throw;
    }
    takeOwnSlice();
}

void TtvxpCrossView::PrintSlice()
{
    if (!FSlice->Active() || !FSlice->HaveLayout())
        return;
    if (TrpxReport *report = Report())
        report->SetProgressMessage(rpx::Text(QStringLiteral("crBuildMx")));
    BuildCross();
}

// --- the page loops ---

void TtvxpCrossView::BuildCross()
{
    TrpxReport *report = Report();
    if (!report)
        throw ERpxError(QStringLiteral("A cross-tab prints only inside a report"));
    TrpxEngine &engine = report->Engine();
    TrpxPreparedPages &pages = report->PreparedPages();
    // A table at its own place tells where it starts: what lies beside it starts there too.
    const bool chained = FChained.has_value();
    bool atItsPlace = !chained;
    FOnPageOfItsOwn = false;
    TakePrintLeft();
    if (!FitsBesideItsLeft()) {
        // Too wide for the room it has: below the views beside it, else on a new page; a
        // table chained beside another on a new page, as the columns of that one go on.
        atItsPlace = false;
        const bool below = !chained && engine.StartBelowBeside();
        FRoomRight = engine.RoomRight();
        if (!below || !FitsBesideItsLeft())
            StartOnNewPage();
    }
    CalcSizes();
    AddSourceObjects();
    CutColumnBands();
    CutRowBands();
    const int p0 = pages.CurPage();
    FRunningY = engine.CurY();
    if (atItsPlace)
        engine.TellStart(p0, FRunningY);
    report->SetGlobalVariable(QStringLiteral("RowIndex"), 0);
    report->SetGlobalVariable(QStringLiteral("ColumnIndex"), 0);
    const int end = FDownThenAcross ? PrintDownThenAcross(p0) : PrintAcrossThenDown(p0);
    FinishCross(end);
}

void TtvxpCrossView::TakePrintLeft()
{
    TrpxReport *report = Report();
    TrpxEngine &engine = report->Engine();
    FPrintLeft = Left();
    FRoomRight = engine.RoomRight();
    if (FChained) {
        FPrintLeft = FChained->Left;
        if (FChained->Page >= 0) {
            report->PreparedPages().SetCurPage(FChained->Page);
            engine.SetCurY(FChained->Y);
        }
        FChained.reset();
        return;
    }
    const bool endless = engine.Page() && engine.Page()->EndlessWidth();
    if (FPrintLeft < 0) {
        FPrintLeft = 0;
        report->AddNotice(QStringLiteral("La tabla %1 empieza a la izquierda de la hoja (Left %2): se imprime desde el "
                                         "margen izquierdo. Muévala dentro del ancho que se imprime.")
                              .arg(Name(), TrpxPropFiler::FloatText(Left())));
    } else if (FPrintLeft >= engine.PageWidth() && !endless) {
        // It goes on a page of its own against the left margin, as a table too wide beside its left does.
        report->AddNotice(
            QStringLiteral("La tabla %1 empieza fuera del ancho que se imprime (Left %2; en este papel se "
                           "imprimen %3 unidades de ancho): se imprime en una página aparte, desde el "
                           "margen izquierdo. Muévala dentro de ese ancho.")
                .arg(Name(), TrpxPropFiler::FloatText(Left()))
                .arg(std::floor(engine.PageWidth())));
    }
}

bool TtvxpCrossView::FitsBesideItsLeft()
{
    const TrpxEngine &engine = Report()->Engine();
    const bool beside = FPrintLeft > 0 || FRoomRight < engine.PageWidth() - 0.5;
    if (!beside || !engine.Page() || engine.Page()->EndlessWidth() || FSlice->ColCount() == 0)
        return true;
    // Its row headers and first column as they would print on a page of their own.
    const double left = std::exchange(FPrintLeft, 0.0);
    CalcSizes();
    const bool wholeAlone = !CaptionsBreakInWords();
    // The first column's widest figure, and its captions' longest word.
    const double needed = FMinColWidth.empty() ? 0 : FMinColWidth[0];
    FPrintLeft = left;
    if (left + RowHeaderWidth() + CutColWidth(0) > FRoomRight + cutTolerance)
        return false;
    // Beside it, no figure may lack the room it has there, and no caption that prints whole
    // on a page of its own may break inside a word.
    CalcSizes();
    return CutColWidth(0) + 0.5 >= needed && (!wholeAlone || !CaptionsBreakInWords());
}

void TtvxpCrossView::StartOnNewPage()
{
    // As a column band that does not fit goes on: on a page of its own, at the same height,
    // against the left margin; after every page printed so far, where the tables before it
    // in a chain may go on. A last page that holds nothing yet (made where its band put the
    // table) is its own already.
    TrpxEngine &engine = Report()->Engine();
    TrpxPreparedPages &pages = Report()->PreparedPages();
    const double y = engine.CurY();
    const int last = pages.Count() - 1;
    pages.SetCurPage(last);
    pages.SetAddPageAction(apAdd);
    // What the views of its band print counts too, before it is on the pages.
    if (!engine.HoldsNothingBelow(last, engine.HeaderHeight()) || !engine.HoldsNothingBelow(last + 1, 0)) {
        engine.NewPageAfterAll();
        FOnPageOfItsOwn = true;
    }
    engine.SetCurY(y);
    FPrintLeft = 0;
    FRoomRight = engine.PageWidth();
}

int TtvxpCrossView::PrintDownThenAcross(int AFirstPage)
{
    TrpxReport *report = Report();
    TrpxEngine &engine = report->Engine();
    TrpxPreparedPages &pages = report->PreparedPages();
    const int columnBands = int(FColumnBands.size()), rowBands = int(FRowBands.size());
    // Every row band after the first, and every column band after the first, goes on a new
    // page: a table chained beside another must not write over the pages that follow it.
    pages.SetAddPageAction(apAdd);
    int p = AFirstPage, page = p;
    for (int i = 0; i < columnBands; ++i) {
        FLastColumns = {0, p, FRunningY};
        FMaxRight = 0;
        page = p;
        for (int j = 0; j < rowBands; ++j) {
            pages.SetCurPage(page);
            PrintPagePart(j, i);
            FLastColumns.Left = std::max(FLastColumns.Left, FMaxRight);
            if (j < rowBands - 1) {
                engine.NewPage();
                page = pages.CurPage();
                // The next row band starts at the top of its page.
                FRunningY = engine.CurY();
            }
        }
        if (i < columnBands - 1) {
            // Later columns need the page's width: past what the views beside it print.
            engine.NewPageAfterAll();
            p = pages.CurPage();
        }
        FRunningY = engine.CurY();
        keepAlive();
        if (report->Terminated())
            break;
    }
    // The last page printed, where the running y is.
    return page;
}

int TtvxpCrossView::ColumnBandPage(int APrevious)
{
    TrpxEngine &engine = Report()->Engine();
    TrpxPreparedPages &pages = Report()->PreparedPages();
    // The page after the one before, when nothing printed there reaches where the band
    // starts (the same columns of a table above it in the band); else a new page, so that a
    // table chained beside another never prints over the pages that other goes on to.
    if (APrevious + 1 < pages.Count() && engine.HoldsNothingBelow(APrevious + 1, FRunningY)) {
        pages.SetCurPage(APrevious + 1);
        return APrevious + 1;
    }
    pages.SetCurPage(pages.Count() - 1);
    pages.SetAddPageAction(apAdd);
    engine.NewPageAfterAll();
    return pages.CurPage();
}

int TtvxpCrossView::PrintAcrossThenDown(int AFirstPage)
{
    TrpxReport *report = Report();
    TrpxEngine &engine = report->Engine();
    TrpxPreparedPages &pages = report->PreparedPages();
    const int columnBands = int(FColumnBands.size()), rowBands = int(FRowBands.size());
    int first = AFirstPage; // the page of the row band's first columns
    int page = first;       // the page of the columns being printed
    for (int i = 0; i < rowBands; ++i) {
        page = first;
        for (int j = 0; j < columnBands; ++j) {
            if (j > 0)
                page = ColumnBandPage(page);
            pages.SetCurPage(page);
            FMaxRight = 0;
            PrintPagePart(i, j);
        }
        if (i == 0)
            FLastColumns = {FMaxRight, page, FRunningY};
        else
            FLastColumns.Left = std::max(FLastColumns.Left, FMaxRight);
        if (i < rowBands - 1) {
            pages.SetAddPageAction(apAdd);
            engine.NewPage();
            first = pages.CurPage();
        }
        FRunningY = engine.CurY();
        keepAlive();
        if (report->Terminated())
            break;
    }
    pages.SetAddPageAction(apAdd);
    // The page of the last columns of the last row band: what follows the table prints below
    // all of it, and the running y is where its rows end on each page of that band.
    return page;
}

void TtvxpCrossView::FinishCross(int AEndPage)
{
    TrpxEngine &engine = Report()->Engine();
    TrpxPreparedPages &pages = Report()->PreparedPages();
    const int columnBands = int(FColumnBands.size());
    // What follows the table in its band prints below all of it.
    engine.KeepBelow(AEndPage, FRunningY);
    if (dynamic_cast<TrpxBand *>(Parent()))
        FRunningY -= Height();
    if (columnBands > 1)
        engine.EndPage();
    pages.SetAddPageAction(apAdd);
    if (FNextCross) {
        // The next table starts beside the last columns printed, at the height they start
        // at, however the table went over its pages; for this print only. A table of
        // another band starts where that band puts it.
        TChainedStart next = FLastColumns;
        next.Left += FNextCrossGap;
        if (FNextCross->Parent() != Parent())
            next.Page = -1;
        FNextCross->FChained = next;
        pages.SetCurPage(FLastColumns.Page);
        engine.SetCurY(FLastColumns.Y);
    } else {
        pages.SetCurPage(AEndPage);
        engine.SetCurY(FRunningY);
    }
    FColumnBands.clear();
    FRowBands.clear();
    FRowParts.clear();
}

void TtvxpCrossView::PrintPagePart(int ARowBand, int AColumnBand)
{
    TrpxEngine &engine = Report()->Engine();
    const bool columnHeaderHere = FRepeatColumnHeaders || ARowBand == 0;
    const bool rowHeaderHere = FRepeatRowHeaders || AColumnBand == 0;
    if (FShowColumnHeader && columnHeaderHere) {
        TrpxBand &band = *FColumnBands[size_t(AColumnBand)].Band;
        band.SetTop(FRunningY);
        engine.ShowBand(&band);
        if (FShowNames) {
            double m = 0;
            for (TrpxView *v : band.Views())
                m = std::max(m, v->Left() + v->Width());
            const double x0 = AColumnBand == 0 ? FPrintLeft : (FRepeatRowHeaders ? 0 : -RowHeaderWidth());
            const double width = AColumnBand > 0 && !FRepeatRowHeaders ? m - RowHeaderWidth() : m;
            PrintNamesMemos(true, x0, FRunningY, width);
        }
    }
    if (FShowRowHeader && rowHeaderHere) {
        TrpxBand &band = *FRowBands[size_t(ARowBand)].Band;
        band.SetLeft(AColumnBand == 0 ? FPrintLeft : 0);
        const double top = band.Top();
        band.SetTop(top + FRunningY);
        engine.ShowBand(&band);
        band.SetTop(top);
        const double cornerTop = top + FRunningY - ColumnHeaderHeight();
        if (FShowNames && FShowColumnHeader && columnHeaderHere)
            PrintNamesMemos(false, band.Left(), cornerTop, 0);
        if (FShowColumnHeader && columnHeaderHere)
            PrintCornerMemo(*FCornerMemos[0], band.Left(), cornerTop, RowHeaderWidth(), NamesHeight());
    }
    engine.SetCurY(columnHeaderHere ? FRunningY + ColumnHeaderHeight() : FRunningY);
    FCellsX = rowHeaderHere ? RowHeaderWidth() + (AColumnBand == 0 ? FPrintLeft : 0) : 0;
    const TrpxCutBand &rows = FRowBands[size_t(ARowBand)];
    for (int r = rows.FromIndex; r <= rows.ToIndex; ++r) {
        const int part = r == rows.ToIndex && rows.ToPart >= 0 ? rows.ToPart : r == rows.FromIndex ? rows.FromPart : -1;
        std::unique_ptr<TrpxBand> row = MakeCellRow(r, AColumnBand, part);
        row->SetTop(engine.CurY());
        engine.ShowBand(row.get());
    }
}

void TtvxpCrossView::PrintCornerMemo(TtvxpMemoView &AMemo, double ALeft, double ATop, double AWidth, double AHeight)
{
    RunBeforePrint(AMemo, AMemo.Name());
    if (AWidth <= 0 || AHeight <= 0)
        return;
    TrpxView *copy = Report()->PreparedPages().AddObject(&AMemo, ALeft, ATop);
    copy->SetWidth(AWidth);
    copy->SetHeight(AHeight);
    copy->SetVisible(true);
    if (auto *memo = dynamic_cast<TrpxMemoView *>(copy))
        fitCaption(*memo, FBreakLongWords);
}

void TtvxpCrossView::PrintNamesMemos(bool AColumnNames, double AX, double AY, double AWidth)
{
    if (AColumnNames) {
        TtvxpMemoView &names = *FCornerMemos[1];
        if (FMeasurePlace < 0 && names.Text().isEmpty())
            return;
        PrintCornerMemo(names, RowHeaderWidth() + AX, AY, AWidth != 0 ? AWidth - AX : DefaultColWidthInternal(),
                        NamesHeight());
        return;
    }
    double left = AX;
    for (size_t k = 2; k < FCornerMemos.size(); ++k) {
        const double w = LayoutHeadLevelWidth(int(k) - 2);
        PrintCornerMemo(*FCornerMemos[k], left, AY + NamesHeight(), w, ColumnHeaderHeight() - NamesHeight());
        left += w;
    }
}

void TtvxpCrossView::RunBeforePrint(TrpxView &AMemo, const QString &AName)
{
    TrpxReport *report = Report();
    if (!report)
        return;
    if (auto *memo = dynamic_cast<TrpxMemoView *>(&AMemo))
        report->SetLocalValue(memo->Value());
    report->SetCurObject(AName);
    report->DoBeforePrint(&AMemo);
}

// --- data rows ---

void TtvxpCrossView::CopyInnerObjects(const TrpxView &ATemplate, TrpxBand &ABand, double ADx, double ADy) const
{
    for (int i = 0; i < ATemplate.ObjectCount(); ++i) {
        const auto *inner = dynamic_cast<const TrpxView *>(ATemplate.Object(i));
        if (!inner)
            continue;
        auto *copy = static_cast<TrpxView *>(rpx::CloneObject(inner, &ABand));
        copy->SetLeft(ADx + inner->Left());
        copy->SetTop(ADy + inner->Top());
        const_cast<TtvxpCrossView *>(this)->RunBeforePrint(*copy, inner->Name());
    }
}

void TtvxpCrossView::ApplyCellHighlights(const TtvxMeasureCell &ACell, TtvxpMemoView &AMemo)
{
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    if (ACell.MeasureIndex < 0 || ACell.MeasureIndex >= mc->Count())
        return;
    std::vector<TtvxCustomHighlight *> drawn;
    ApplyHighlightRules(mc->GetMeasure(ACell.MeasureIndex)->Highlights(), ACell, FCalcStyle.get(), drawn);
    for (const TtvxCustomHighlight *rule : drawn) {
        AMemo.AddHighlight(rule);
        if (rule->HideValue())
            AMemo.SetText(QString());
    }
}

double TtvxpCrossView::CellExtrasWidth(const TtvxMeasureCell &ACell) const
{
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    if (ACell.MeasureIndex < 0 || ACell.MeasureIndex >= mc->Count() || ACell.Value.IsNullOrEmpty())
        return 0;
    const TtvxCustomHighlights *rules = mc->GetMeasure(ACell.MeasureIndex)->Highlights();
    std::vector<const TtvxCustomHighlight *> drawn;
    for (int i = 0; rules && i < rules->Count(); ++i) {
        const TtvxCustomHighlight *rule = rules->Items(i);
        // A rule that hides the value leaves no text to make room for.
        if (rule->CustomDrawn() && !rule->HideValue() && rule->AppliesTo(ACell) && rule->AcceptValue(ACell.Value))
            drawn.push_back(rule);
    }
    return tvxpIconRoom(drawn);
}

std::unique_ptr<TtvxpMemoView> TtvxpCrossView::MakeCell(int ACol, int ARow, double AWidth, double AHeight,
                                                        const TtvxpMemoView *&ATemplate)
{
    const TtvxpMemoView *tmpl = CellTemplate(ACol, ARow);
    ATemplate = tmpl;
    std::unique_ptr<TtvxpMemoView> memo = CreateMemo();
    TtvxMeasureCell cell;
    FSlice->GetMeasureCell(ACol, ARow, cell);
    bool gridStyle = false;
    if (tmpl) {
        memo->Assign(tmpl);
        memo->SetAutoWidth(false);
        memo->SetCell(cell);
        memo->SetValue(cell.Value.IsEmpty() ? Variant(0) : cell.Value);
        memo->SetText(cell.StrValue);
        gridStyle = GetCellGridStyle(cell, *FCalcStyle);
        ApplyCellHighlights(cell, *memo);
    }
    const TAlignment al = FUseGridAlign ? cell.Alignment : taRightJustify;
    memo->SetHAlign(al == taLeftJustify ? haLeft : al == taCenter ? haCenter : haRight);
    if (gridStyle)
        ApplyThemeStyle(*memo, *FCalcStyle);
    memo->SetRotation(0);
    memo->SetBounds(0, 0, AWidth, AHeight);
    // A figure keeps its line whole: only a page too narrow for it leaves its column narrower.
    if (tmpl && cell.Value.IsNumeric() && !memo->Text().isEmpty() && AWidth > 0 &&
        memo->CalcWidth() + CellExtrasWidth(cell) > AWidth + 0.5)
        throw ERpxNoRoom(QStringLiteral("La tabla %1 no cabe en la página: la cifra %2 necesita %3 unidades de ancho y "
                                        "su columna tiene %4 en una página de %5. No se imprime: elija un papel más "
                                        "ancho o márgenes más angostos.")
                             .arg(Name(), memo->Text())
                             .arg(std::ceil(memo->CalcWidth() + CellExtrasWidth(cell)))
                             .arg(AWidth)
                             .arg(std::floor(Report() ? Report()->Engine().PageWidth() : 0)));
    wrapWhenWider(*memo);
    memo->SetVisible(AWidth != 0 && AHeight != 0);
    return memo;
}

TtvxpCrossRowCuts::Cells TtvxpCrossView::RowCells(int ARow)
{
    TtvxpCrossRowCuts::Cells cells;
    const double height = GetRowHeight(ARow);
    for (int c = 0; c < FSlice->ColCount(); ++c) {
        const TtvxpMemoView *tmpl = nullptr;
        std::unique_ptr<TtvxpMemoView> memo = MakeCell(c, ARow, GetColWidth(c), height, tmpl);
        if (tmpl)
            cells.push_back(std::move(memo));
    }
    return cells;
}

std::unique_ptr<TrpxBand> TtvxpCrossView::MakeCellRow(int ARow, int AColumnBand, int APart)
{
    auto band = std::make_unique<TrpxBand>(nullptr, bkNull);
    const double height = GetRowHeight(ARow);
    // A row that continues over pages prints one part here: its height, and the lines of
    // each cell's text that flow into it.
    const auto parts = FRowParts.find(ARow);
    const std::vector<double> *partHeights = APart >= 0 && parts != FRowParts.end() ? &parts->second : nullptr;
    if (!partHeights)
        APart = -1;
    const int lastPart = partHeights ? int(partHeights->size()) - 1 : -1;
    band->SetHeight(partHeights ? (*partHeights)[size_t(APart)] : height);
    const TrpxCutBand &columns = FColumnBands[size_t(AColumnBand)];
    TrpxReport *report = Report();
    double x0 = 0;
    for (int c = columns.FromIndex; c <= columns.ToIndex; ++c) {
        const TtvxpMemoView *tmpl = nullptr;
        const double width = GetColWidth(c);
        std::unique_ptr<TtvxpMemoView> owned = MakeCell(c, ARow, width, height, tmpl);
        TtvxpMemoView *memo = owned.get();
        memo->SetParent(band.get());
        owned.release();
        memo->SetLeft(FCellsX + x0);
        FMaxRight = std::max(FMaxRight, FCellsX + x0 + width);
        if (!tmpl) {
            memo->Frame().Typ = 0;
        } else if (FBorder) {
            if (ARow == 0 && APart <= 0)
                memo->Frame().Typ |= ftTop;
            if (c == 0)
                memo->Frame().Typ |= ftLeft;
            if (c == FSlice->ColCount() - 1)
                memo->Frame().Typ |= ftRight;
            if (ARow == FSlice->RowCount() - 1 && APart == lastPart)
                memo->Frame().Typ |= ftBottom;
        }
        if (partHeights) {
            memo->SetText(TtvxpCrossRowCuts::FlowText(*memo, *partHeights, false)[size_t(APart)]);
            memo->SetHeight(band->Height());
            // Continued as a header cut by a page is: open where the row goes on.
            if (APart > 0)
                memo->Frame().Typ &= ~ftTop;
            if (APart < lastPart)
                memo->Frame().Typ &= ~ftBottom;
            // The cell's figure and its icons print once, where its text starts.
            if (APart > 0 && memo->Text().isEmpty())
                memo->SetHighlights(QString());
        }
        if (report) {
            report->SetGlobalVariable(QStringLiteral("RowIndex"), ARow);
            report->SetGlobalVariable(QStringLiteral("ColumnIndex"), c);
        }
        RunBeforePrint(*memo, tmpl ? tmpl->Name() : QString());
        if (tmpl && APart <= 0)
            CopyInnerObjects(*tmpl, *band, memo->Left(), memo->Top());
        x0 += width;
    }
    return band;
}

// --- cutting ---

void TtvxpCrossView::AddHeaderCell(const TtvxSliceDrawHeader &AHeader, bool AColumns)
{
    auto *memo = CreateMemo(LargeBand.get()).release();
    const TtvxpMemoView *tmpl = HeaderTemplate(AHeader, AColumns);
    const TtvxpMemoView *names = FCornerMemos.size() > (AColumns ? 1u : 2u) ? FCornerMemos[AColumns ? 1 : 2].get()
                                                                            : nullptr;
    if (!tmpl) {
        memo->Frame().Typ = 0;
    } else {
        memo->Assign(tmpl);
        for (int i = 0; i < tmpl->ObjectCount(); ++i)
            if (const TrpxComponent *inner = tmpl->Object(i))
                rpx::CloneObject(inner, memo);
    }
    memo->SetAutoWidth(false);
    if (tmpl && names && !names->Text().isEmpty())
        memo->SetText(AHeader.Text);
    memo->SetHighlightCondition(QString());
    const TtvxCellRect &tr = AHeader.TreeRect;
    const TtvxAxisContainer *axis = AColumns ? FSlice->XAxisContainer() : FSlice->YAxisContainer();
    const int level = VisibleLevelOf(axis, tr.Level);
    const int levelEnd = level + std::max<int>(tr.SizeLevel, 1);
    if (AColumns) {
        memo->SetBounds(sumOf(FColumnLefts, 0, tr.Cell), NamesHeight() + HeaderLevelsHeight(0, level),
                        sumOf(FColumnLefts, tr.Cell, tr.Cell + tr.SizeCell), HeaderLevelsHeight(level, levelEnd));
    } else {
        double left = 0, width = 0;
        for (int l = 0; l < level; ++l)
            left += LayoutHeadLevelWidth(l);
        for (int l = level; l < levelEnd; ++l)
            width += LayoutHeadLevelWidth(l);
        // A header spans its own rows, as in the grid: one over several levels (the grand
        // total beside its measures' rows) owes nothing to the level below it.
        memo->SetBounds(left, sumOf(FRowTops, 0, tr.Cell), width, sumOf(FRowTops, tr.Cell, tr.Cell + tr.SizeCell));
        FMaxHeight = std::max(FMaxHeight, memo->Top() + memo->Height());
    }
    memo->SetVisible(memo->Width() != 0 && memo->Height() != 0);
    RunBeforePrint(*memo, tmpl ? tmpl->Name() : QString());
    for (int i = 0; i < memo->ObjectCount(); ++i)
        if (auto *inner = dynamic_cast<TrpxView *>(memo->Object(i)))
            RunBeforePrint(*inner, inner->Name());
}

void TtvxpCrossView::FlushBand(bool AColumns, double AOffset, double ACut, double AShift, int AFirst, int ALast,
                               int AFromPart, int AToPart)
{
    auto band = std::make_unique<TrpxBand>(nullptr, bkNull);
    if (AColumns)
        band->SetLeft(AOffset);
    else
        band->SetTop(AOffset);
    const std::vector<TrpxView *> memos = FCutQueue.Take(ACut);
    for (TrpxView *v : memos) {
        auto *memo = dynamic_cast<TtvxpMemoView *>(v);
        const double start = AColumns ? v->Left() : v->Top();
        const double size = AColumns ? v->Width() : v->Height();
        if (!memo || start >= ACut)
            continue;
        TtvxpMemoView *placed = memo;
        if (start + size <= ACut + cutTolerance) {
            memo->SetParent(band.get());
            memo->SetVisible(size > 0);
        } else {
            // Split at the cut: the copy takes the part before it, the memo keeps the rest.
            auto *copy = static_cast<TtvxpMemoView *>(rpx::CloneObject(memo, band.get()));
            if (AColumns) {
                copy->SetWidth(ACut - start);
                memo->SetWidth(size - (ACut - start));
                memo->SetLeft(ACut);
                copy->Frame().Typ &= ~ftRight;
                memo->Frame().Typ &= ~ftLeft;
                // Both parts keep the caption: continued columns show what they belong to.
            } else {
                copy->SetHeight(ACut - start);
                memo->SetHeight(size - (ACut - start));
                memo->SetTop(ACut);
                copy->Frame().Typ &= ~ftBottom;
                memo->Frame().Typ &= ~ftTop;
                // A caption the upper part shows whole prints in both; a longer one goes on
                // below, the upper part taking the lines it holds.
                QString rest;
                const QString shown = copy->SplitText(copy->Text(), copy->Height(), rest);
                if (!rest.isEmpty()) {
                    copy->SetText(shown);
                    memo->SetText(rest);
                }
            }
            placed = copy;
        }
        fitCaption(*placed, FBreakLongWords);
        if (AColumns)
            placed->SetLeft(placed->Left() - AShift);
        else
            placed->SetTop(placed->Top() - AShift);
    }
    double extent = 0;
    for (TrpxView *v : band->Views())
        extent = std::max(extent, AColumns ? v->Top() + v->Height() : v->Left() + v->Width());
    if (AColumns)
        band->SetHeight(extent);
    else
        band->SetWidth(extent);
    (AColumns ? FColumnBands : FRowBands).push_back({std::move(band), AFirst, ALast, AFromPart, AToPart});
}

double TtvxpCrossView::CutColWidth(int ACol)
{
    const double w = GetColWidth(ACol);
    return w == 0 ? DefaultColWidthInternal() : w;
}

double TtvxpCrossView::HeaderLevelsHeight(int AFirst, int AEnd)
{
    if (ColumnLevels() == 0)
        return AFirst == 0 && AEnd > 0 ? DefaultRowHeightInternal() : 0;
    double height = 0;
    for (int l = AFirst; l < AEnd && l < ColumnLevels(); ++l)
        height += LayoutHeadLevelHeight(l);
    return height;
}

void TtvxpCrossView::CollectColumnSpans()
{
    FColumnSpans.clear();
    TtvxAxisContainer *x = FSlice->XAxisContainer();
    TraverseAxis(x, 0, qint16(std::max<int>(x->RealLevelCount(), 1) - 1), 0,
                 [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                     const TtvxpMemoView *tmpl = HeaderTemplate(h, true);
                     const TtvxCellRect &tr = h.TreeRect;
                     if (tmpl && tr.SizeCell > 1 && !h.Text.isEmpty()) {
                         const int level = VisibleLevelOf(x, tr.Level);
                         FColumnSpans.push_back({tr.Cell, tr.Cell + tr.SizeCell - 1, tmpl, h.Text, level,
                                                 level + std::max<int>(tr.SizeLevel, 1)});
                     }
                     return false;
                 });
}

bool TtvxpCrossView::CaptionFitsWhole(const TtvxpHeaderSpan &ASpan, double AWidth)
{
    TakeTemplate(*ASpan.Template, ASpan.Text);
    FCalcMemo->SetWidth(AWidth);
    FCalcMemo->SetWordWrap(true);
    if (!FCalcMemo->ShowsWhole(ASpan.Text, HeaderLevelsHeight(ASpan.Level, ASpan.LevelEnd)))
        return false;
    // Where words do not break, one wider than the part is cut short.
    return FBreakLongWords || MeasureLongestWord() <= AWidth + 0.5;
}

int TtvxpCrossView::CutBeforeCaptions(int AColumn, int AFirst, const std::vector<double> &ALefts)
{
    // Moving the cut back to a header's first column may leave an enclosing header too
    // narrow a part in turn: look again until nothing moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TtvxpHeaderSpan &span : FColumnSpans) {
            if (span.First <= AFirst || span.First >= AColumn || span.Last < AColumn)
                continue;
            const double before = ALefts[size_t(AColumn)] - ALefts[size_t(span.First)];
            const double after = ALefts[size_t(span.Last + 1)] - ALefts[size_t(AColumn)];
            if (!CaptionFitsWhole(span, before) || !CaptionFitsWhole(span, after)) {
                AColumn = span.First;
                moved = true;
            }
        }
    }
    return AColumn;
}

std::vector<TtvxpColumnCut> TtvxpCrossView::ColumnCuts()
{
    TrpxEngine &engine = Report()->Engine();
    const int cols = FSlice->ColCount();
    std::vector<TtvxpColumnCut> cuts;
    TtvxpColumnCut band{0, cols - 1, RowHeaderWidth(), -FPrintLeft};
    if (engine.Page() && engine.Page()->EndlessWidth()) {
        cuts.push_back(band);
        return cuts;
    }
    std::vector<double> lefts(size_t(cols + 1), 0);
    for (int c = 0; c < cols; ++c)
        lefts[size_t(c + 1)] = lefts[size_t(c)] + CutColWidth(c);
    // The first band ends where the view beside the table starts.
    double room = FRoomRight - band.Offset;
    for (int c = 0; c < cols; ++c) {
        // A band always keeps its first column, even one wider than the page.
        if (lefts[size_t(c + 1)] - band.Shift > room && c > band.First) {
            c = CutBeforeCaptions(c, band.First, lefts);
            band.Last = c - 1;
            band.Cut = lefts[size_t(c)];
            cuts.push_back(band);
            band = {c, cols - 1, FRepeatRowHeaders ? RowHeaderWidth() : 0, lefts[size_t(c)]};
            room = engine.PageWidth() - band.Offset;
        }
    }
    cuts.push_back(band);
    return cuts;
}

void TtvxpCrossView::CutColumnBands()
{
    TrpxEngine &engine = Report()->Engine();
    FColumnBands.clear();
    const int cols = FSlice->ColCount();
    FColumnLefts.assign(size_t(cols + 1), 0);
    for (int c = 0; c < cols; ++c)
        FColumnLefts[size_t(c + 1)] = FColumnLefts[size_t(c)] + GetColWidth(c);
    LargeBand = std::make_unique<TrpxBand>(nullptr, bkNull);
    TtvxAxisContainer *x = FSlice->XAxisContainer();
    TraverseAxis(x, 0, qint16(std::max<int>(x->RealLevelCount(), 1) - 1), 0,
                 [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                     AddHeaderCell(h, true);
                     return false;
                 });
    const std::vector<TtvxpColumnCut> cuts = ColumnCuts();
    if (engine.Page() && engine.Page()->EndlessWidth()) {
        double width = 0;
        for (int c = 0; c < cols; ++c)
            width += CutColWidth(c);
        if (width - cuts[0].Shift + cuts[0].Offset > engine.PageWidth())
            engine.SetPageWidth(width - cuts[0].Shift + cuts[0].Offset);
    }
    FCutQueue.Start(*LargeBand, true);
    for (const TtvxpColumnCut &cut : cuts)
        FlushBand(true, cut.Offset, cut.Cut, cut.Shift, cut.First, cut.Last);
    LargeBand.reset();
}

void TtvxpCrossView::CheckFitsPage(double AColumnHeader, double ALaterRoom)
{
    const TrpxEngine &engine = Report()->Engine();
    const double room = engine.PageHeight() - engine.HeaderHeight() - engine.FooterHeight();
    // A page holds the column headers and a line of the rows below them, or no row prints.
    const double line = FCellMemos.empty() ? 0 : std::ceil(FCellMemos[0]->TextHeight(QStringLiteral("0")));
    const bool defaultSizes = FPaintSizes->AutoSizeStyle() == ssDefault;
    // Each header level as high as a row: said with the setting the user gave.
    if ((room - AColumnHeader < line || ALaterRoom < line) && defaultSizes)
        throw ERpxNoRoom(QStringLiteral("La tabla %1 no cabe en la página: cada fila de sus encabezados de columna "
                                        "y de sus filas mide %2 unidades de alto (PaintSizes.DefaultRowHeight) y "
                                        "sus encabezados, con una línea de sus filas, pasan de las %3 que quedan "
                                        "entre el encabezado y el pie de página. No se imprime: achique "
                                        "PaintSizes.DefaultRowHeight.")
                             .arg(Name(), TrpxPropFiler::FloatText(FPaintSizes->DefaultRowHeight()))
                             .arg(std::floor(room)));
    if (room - AColumnHeader < line || ALaterRoom < line)
        throw ERpxNoRoom(
            QStringLiteral("La tabla %1 no cabe en la página: sus encabezados de columna miden %2 unidades "
                           "de alto y, con una línea de sus filas (%3), pasan de las %4 que quedan entre el "
                           "encabezado y el pie de página. No se imprime: achique sus encabezados o los de "
                           "la página, o elija un papel más alto.")
                .arg(Name())
                .arg(std::ceil(AColumnHeader))
                .arg(line)
                .arg(std::floor(room)));
    // Rows of the default height taller than a page would go on over pages holding nothing.
    if (defaultSizes && FSlice->RowCount() > 0 && DefaultRowHeightInternal() > ALaterRoom)
        throw ERpxNoRoom(QStringLiteral("La tabla %1 no cabe en la página: sus filas miden %2 unidades de alto "
                                        "(PaintSizes.DefaultRowHeight) y en la página quedan %3. No se imprime: "
                                        "achique PaintSizes.DefaultRowHeight.")
                             .arg(Name())
                             .arg(DefaultRowHeightInternal())
                             .arg(std::floor(ALaterRoom)));
}

void TtvxpCrossView::CutRowBands()
{
    TrpxEngine &engine = Report()->Engine();
    FRowBands.clear();
    FRowParts.clear();
    LargeBand = std::make_unique<TrpxBand>(nullptr, bkNull);
    FMaxHeight = 0;
    const int rows = FSlice->RowCount();
    std::vector<double> heights(size_t(rows), 0);
    FRowTops.assign(size_t(rows + 1), 0);
    for (int i = 0; i < rows; ++i) {
        heights[size_t(i)] = GetRowHeight(i);
        FRowTops[size_t(i + 1)] = FRowTops[size_t(i)] + heights[size_t(i)];
    }
    TtvxAxisContainer *y = FSlice->YAxisContainer();
    TraverseAxis(y, 0, qint16(std::max<int>(y->RealLevelCount(), 1) - 1), 0,
                 [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                     AddHeaderCell(h, false);
                     return false;
                 });
    std::vector<TrpxMemoView *> headers;
    for (TrpxView *v : LargeBand->Views())
        if (auto *memo = dynamic_cast<TrpxMemoView *>(v))
            headers.push_back(memo);
    TtvxpCrossRowCuts cuts(std::move(heights), std::move(headers), FBreakLongWords,
                           [this](int ARow) { return RowCells(ARow); });
    const double o = ColumnHeaderHeight();
    const double laterOffset = FRepeatColumnHeaders ? o : 0;
    const double later = engine.PageHeight() - engine.HeaderHeight() - engine.FooterHeight() - laterOffset;
    CheckFitsPage(o, later);
    double r = engine.FreeSpace() - o;
    // A table kept together, or one whose first row has no room left here, starts on a new
    // page; on the page of its own it took, or on one that holds nothing yet, at that page's top.
    if (((r < FMaxHeight && FKeepTogether) || !cuts.FirstRowFits(r, later)) && engine.CurY() > engine.HeaderHeight()) {
        if (FOnPageOfItsOwn || engine.StartsOnEmptyPage(Report()->PreparedPages().CurPage()))
            engine.SetCurY(engine.HeaderHeight());
        else
            engine.NewPage();
        r = engine.FreeSpace() - o;
    }
    const std::vector<TtvxpRowCut> bands = cuts.Cut(r, o, later, laterOffset);
    // Rows that continue over pages are as high as their parts: the headers follow them.
    FRowParts = cuts.Parts();
    for (const auto &[row, parts] : FRowParts)
        FCrossRowHeight[size_t(row)] = cuts.Heights()[size_t(row)];
    cuts.PlaceHeaders();
    FCutQueue.Start(*LargeBand, false);
    for (const TtvxpRowCut &b : bands)
        FlushBand(false, b.Offset, b.Cut, b.Shift, b.First, b.Last, b.FromPart, b.ToPart);
    LargeBand.reset();
}
