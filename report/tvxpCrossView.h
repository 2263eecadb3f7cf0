#pragma once
// The cross-tab report object: prints a slice as a table of a corner, column
// headers, row headers and data cells. It keeps one template memo per kind of
// cell, which the user styles in the designer; every printed cell is a copy of
// its template. Its slice is its own (bound to a report cube), the slice of an
// application grid offered by a slice-grid provider, or one set by code. A new
// table is visible like any new object; its box itself never prints, and the
// table prints whatever Visible says, as templates saved with Visible False by
// earlier versions expect.
//
// The object's phases are split over several files behind this header:
// tvxpCrossView.cpp (sources and templates), tvxpCrossViewStore.cpp (stored
// values), tvxpCrossViewSizes.cpp (sizes), tvxpCrossViewPages.cpp (printing),
// tvxpCrossViewDesign.cpp (design sizes and the designer's miniature).

#include "report/tvxpCrossPaintSizes.h"
#include "report/tvxpCrossRowCuts.h"
#include "report/tvxpCube.h"
#include "report/tvxpCutQueue.h"
#include "report/tvxpKeptDesign.h"
#include "report/tvxpMemoView.h"

#include "engine/tvxAlerts.h"

#include "platform/report/Band.h"
#include "platform/report/StyleSheet.h"

#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TrpxStyles;
class TtvxAxisContainer;
class TtvxCustomThemeStyle;
class TtvxpSliceGridProvider;
class TtvxSlice;
class TtvxSliceGridStyles;
struct TtvxSliceDrawHeader;
struct TtvxCellRect;
class ItvxpSliceGrid;

// Where a table is cut into page-wide bands: a band's first and last column, its left
// edge on the page, where it starts in the table and where the next band starts.
struct TtvxpColumnCut {
    int First = 0, Last = -1;
    double Offset = 0, Shift = 0, Cut = 1e12;
};

// A column header cell as the page cuts see it: its first and last column, and its
// template, caption and visible levels, to tell whether a part of it shows the caption whole.
struct TtvxpHeaderSpan {
    int First = 0, Last = 0;
    const TtvxpMemoView *Template = nullptr;
    QString Text;
    int Level = 0, LevelEnd = 1;
};

// One piece of a cut table: a band and the first and last column (or row) it holds; of a
// row that continues over pages, the part it starts or ends with (-1: the whole row).
struct TrpxCutBand {
    std::unique_ptr<TrpxBand> Band;
    int FromIndex = 0, ToIndex = -1;
    int FromPart = -1, ToPart = -1;
};
using TrpxCutBands = std::vector<TrpxCutBand>;

// The inner text gaps of a cross-tab's cells, and the room before the next table of a
// chain: never negative, so that chained tables never print over each other.
constexpr TrpxRange tvxpCrossGaps{0, 100};
constexpr TrpxRange tvxpNextCrossGaps{0, rpxMaxNumber};

class TtvxpCrossView : public TrpxView, public ItvxListener, public ItvxpCubeUser {
public:
    using MemoList = std::vector<std::unique_ptr<TtvxpMemoView>>;

    explicit TtvxpCrossView(TComponent *AOwner = nullptr);
    ~TtvxpCrossView() override;

    QString ClassName() const override { return QStringLiteral("TtvxpCrossView"); }
    QString GetDescription() const override;
    void DefineProperties(TrpxPropFiler &AFiler) override;
    void Loaded() override;
    bool ExecuteAction(TtvxAction *Action) override;

    // --- sources ---
    TtvxpCube *Cube() const { return FCube; }
    void SetCube(TtvxpCube *Value);
    TtvxpSliceGridProvider *SliceGridProvider() const;
    void SetSliceGridProvider(TtvxpSliceGridProvider *Value);
    QString SliceGridProviderName() const;
    void SetSliceGridProviderName(const QString &Value);
    // A slice set by code; printed instead of the own one.
    void SetSlice(TtvxSlice *Value) { FExternalSlice = Value; }
    // The own slice.
    TtvxSlice *OwnSlice() const { return FOwnSlice.get(); }
    // The slice the object works on now (the own slice between prints).
    TtvxSlice *Slice() const { return FSlice; }
    TtvxpCrossView *NextCross() const { return FNextCross; }
    void SetNextCross(TtvxpCrossView *Value);
    // The next cross-tab by its name in the report (empty: none); another name is refused
    // with ERpxError.
    void SetNextCrossName(const QString &AName);
    // Loads the report cube anew and keeps the layout, templates and sizes (script "Update").
    void Update();
    // The report cube closes: the layout, templates and sizes are kept, written as they
    // stand and taken back once it is open again. So they are when the table leaves an open
    // cube for another source, until it reads that cube again.
    void CubeClosing(TtvxpCube *ACube) override;
    void CubeOpened(TtvxpCube *ACube) override;
    // What a table that reads a report cube lacks to print, naming what to set, in Spanish:
    // the cube open, or fields on an axis. Empty otherwise.
    QString MissingForTable() const;
    // A print of the own slice says among the report's notices why nothing of it prints.
    void SayMissing() const;

    // --- options ---
    bool DownThenAcross() const { return FDownThenAcross; }
    void SetDownThenAcross(bool Value) { FDownThenAcross = Value; }
    bool RepeatRowHeaders() const { return FRepeatRowHeaders; }
    void SetRepeatRowHeaders(bool Value) { FRepeatRowHeaders = Value; }
    bool RepeatColumnHeaders() const { return FRepeatColumnHeaders; }
    void SetRepeatColumnHeaders(bool Value) { FRepeatColumnHeaders = Value; }
    bool ShowColumnHeader() const { return FShowColumnHeader; }
    void SetShowColumnHeader(bool Value);
    bool ShowRowHeader() const { return FShowRowHeader; }
    void SetShowRowHeader(bool Value);
    bool ShowNames() const { return FShowNames; }
    void SetShowNames(bool Value);
    bool Border() const { return FBorder; }
    void SetBorder(bool Value) { FBorder = Value; }
    bool KeepTogether() const { return FKeepTogether; }
    void SetKeepTogether(bool Value) { FKeepTogether = Value; }
    // The room between this table and the next one of its chain; refuses a value outside
    // tvxpNextCrossGaps with ERpxError, keeping the one it has.
    double NextCrossGap() const { return FNextCrossGap; }
    void SetNextCrossGap(double Value)
    {
        tvxpNextCrossGaps.Store(QStringLiteral("NextCrossGap"), FNextCrossGap, Value);
    }
    // The inner text gaps handed to every template; each refuses a value outside
    // tvxpCrossGaps with ERpxError, keeping the one it has.
    qint32 GapX() const { return FGapX; }
    qint32 GapY() const { return FGapY; }
    void SetGapX(qint32 Value) { tvxpCrossGaps.Store(QStringLiteral("GapX"), FGapX, Value); }
    void SetGapY(qint32 Value) { tvxpCrossGaps.Store(QStringLiteral("GapY"), FGapY, Value); }
    bool DotMatrix() const { return false; }
    TtvxpCrossPaintSizes *PaintSizes() const { return FPaintSizes.get(); }
    // Script procedures named in the template; kept, never called.
    QString OnPrintCell, OnPrintColumnHeader, OnPrintRowHeader;

    // --- levels of the slice in use ---
    int ColumnLevels() const;
    int RowLevels() const;
    int CellLevels() const;
    // -1 no axis, 0 the column axis, 1 the row axis; and the visible level of the measures there.
    int MeasurePlace() const { return FMeasurePlace; }
    int MeasureIndex() const { return FMeasureIndex; }
    // The data-cell template matrix: a columns by b rows.
    int TemplateColumns() const;
    int TemplateRows() const;

    // --- templates ---
    int CellMemoCount() const { return int(FCellMemos.size()); }
    int CellHeaderMemoCount() const { return int(FCellHeaderMemos.size()); }
    int ColumnMemoCount() const { return int(FColumnMemos.size()); }
    int RowMemoCount() const { return int(FRowMemos.size()); }
    int CornerMemoCount() const { return int(FCornerMemos.size()); }
    TtvxpMemoView *GetCellMemos(int AIndex) const { return FCellMemos.at(size_t(AIndex)).get(); }
    TtvxpMemoView *GetCellHeaderMemos(int AIndex) const { return FCellHeaderMemos.at(size_t(AIndex)).get(); }
    TtvxpMemoView *GetColumnMemos(int AIndex) const { return FColumnMemos.at(size_t(AIndex)).get(); }
    TtvxpMemoView *GetColumnTotalMemos(int AIndex) const { return FColumnTotalMemos.at(size_t(AIndex)).get(); }
    TtvxpMemoView *GetCornerMemos(int AIndex) const { return FCornerMemos.at(size_t(AIndex)).get(); }
    TtvxpMemoView *GetRowMemos(int AIndex) const { return FRowMemos.at(size_t(AIndex)).get(); }
    TtvxpMemoView *GetRowTotalMemos(int AIndex) const { return FRowTotalMemos.at(size_t(AIndex)).get(); }
    // The style-sheet item name of data-cell template AIndex ("cell", "cellcoltotal", ...).
    QString CellStyleName(int AIndex) const;
    void UpdateMemoLists();
    void PrepareMemos(bool ARegister);
    // An object in the templates is named after the table and its Tag: raises ERpxError
    // when another object in them (not AObject) has ATag already.
    void CheckInnerTag(const TrpxComponent &AObject, int ATag) const;
    void ApplyStyle(const TrpxStyle &AStyle);
    void GetStyle(TrpxStyle &AStyle) const;
    void ImportColorFromGrid(const ItvxpSliceGrid *AGrid);
    void ClearColorFromGrid() { FUseGridColors = false; }
    bool UseGridColors() const { return FUseGridColors; }

    // --- sizes (tvxpCrossViewSizes.cpp) ---
    double GetColWidth(int AIndex);
    double GetRowHeight(int AIndex);
    void SetColWidth(int, double) {}
    void SetRowHeight(int, double) {}
    double NamesHeight() const;
    double ColumnHeaderHeight();
    double ColumnHeaderHeightWOLast();
    double RowHeaderWidth();
    double DefaultColWidthInternal() const;
    double DefaultRowHeightInternal() const;
    void CalcSizes();

    // --- printing (tvxpCrossViewPages.cpp) ---
    void BeforeStartReport() override;
    void GetData() override;
    bool PrintsThroughEngine() const override { return true; }
    void AfterPrint() override;
    void AddSourceObjects() override;
    const TrpxCutBands &ColumnBands() const { return FColumnBands; }
    const TrpxCutBands &RowBands() const { return FRowBands; }

    // --- design (tvxpCrossViewDesign.cpp) ---
    const std::vector<TrpxPoint> &HeadColSize() const { return FHeadColSize; }
    const std::vector<TrpxPoint> &HeadRowSize() const { return FHeadRowSize; }
    const std::vector<TrpxPoint> &ColSize() const { return FColSize; }
    const std::vector<TrpxPoint> &RowSize() const { return FRowSize; }
    void ResetDesignSizes();
    void CorrectDesignSizes();
    void ArrangeMemos();
    void Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) override;
    // Draws the templates (or only measures them without a painter); the table's size.
    TrpxPoint DrawCross(QPainter *APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY);
    bool ContainerAdd(TrpxComponent *AObj) override;
    bool ContainerMouseDown(double AX, double AY) override;
    void ContainerMouseMove(double AX, double AY) override;
    void ContainerMouseUp(double AX, double AY) override;
    std::vector<TrpxView *> GetContainerObjects() const override;
    // The drawn parts, then the templates the drawing left out and the objects in them.
    std::vector<TrpxView *> GetContainerParts() const override;
    int DesignCursor() const override { return FDesignCursor; }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TtvxpCrossLayout;

    // tvxpCrossView.cpp
    std::unique_ptr<TtvxpMemoView> CreateMemo(TComponent *AOwner = nullptr) const;
    void BindOwnSlice();
    void ResizeMemoLists();
    void ResetCornerTexts();
    void ApplyGridStyles();
    void ApplyThemeStyle(TtvxpMemoView &AMemo, const TtvxCustomThemeStyle &AStyle) const;
    bool GetCellGridStyle(const TtvxMeasureCell &ACell, TtvxCustomThemeStyle &AStyle) const;
    QString LevelCaption(const TtvxAxisContainer *AAxis, int AVisibleLevel) const;
    QString JoinedColumnCaptions() const;
    // Kinds of a visible column or row (the template matrix column or row it uses).
    int ColumnKind(int ACol) const;
    int RowKind(int ARow) const;
    int AxisKind(const TtvxAxisContainer *AAxis, int AVisIndex, int ALevels, bool AMeasuresHere) const;
    TtvxpMemoView *CellTemplate(int ACol, int ARow) const;
    // The template of a header cell, or nullptr (an axis without visible levels).
    TtvxpMemoView *HeaderTemplate(const TtvxSliceDrawHeader &AHeader, bool AColumns) const;
    int VisibleLevelOf(const TtvxAxisContainer *AAxis, int ARealLevel) const;
    int VisibleMeasureIndex(int AMeasureIndex) const;
    void AllTemplates(std::vector<TtvxpMemoView *> &AList) const;

    // tvxpCrossViewStore.cpp
    TtvxpKeptDesign NewKeptDesign();
    // The values written: as kept while they wait for the cube the table reads, else the
    // design as it stands (Current...).
    QByteArray SchemaValue() const;
    QByteArray CurrentSchema() const;
    void ReadSchema(const QByteArray &AData);
    QByteArray MemosValue();
    QByteArray CurrentMemos();
    // Read now, or kept until the report cube's slice has its templates.
    void ReadMemos(const QByteArray &AData);
    void ApplyMemos(const QByteArray &AData);
    QByteArray SizesValue() const;
    QByteArray CurrentSizes() const;
    void ReadSizes(const QByteArray &AData);
    void ApplySizes(const QByteArray &AData);
    void ApplyDeferred();
    // Keeps the design the own slice shows on AFrom, the cube of ACube, for ACube.
    void KeepDesign(TtvxpCube *ACube, const TtvxCube *AFrom);

    // tvxpCrossViewSizes.cpp
    double LayoutHeadLevelHeight(int ALevel);
    double LayoutHeadLevelWidth(int ALevel);
    double ByMemoColWidth(int ACol);
    double ByMemoRowHeight(int ARow);
    void TakeTemplate(const TtvxpMemoView &ATemplate, const QString &AText);
    double MeasureNoWrap(bool AWrap);
    double MeasureWidth(double AHeight);
    double MeasureWrapped(double AWidth);
    // The widest word of the measuring memo's text, gaps included.
    double MeasureLongestWord();
    // The width a header spans: its columns, or its row levels.
    double HeaderSpanWidth(const TtvxCellRect &ARect, bool AColumns);
    void MeasureHeader(const TtvxSliceDrawHeader &AHeader, bool AColumns);
    // The height a header's caption needs wrapped in the width it spans now.
    void MeasureHeaderHeight(const TtvxSliceDrawHeader &AHeader, bool AColumns);
    void TraverseHeaders(void (TtvxpCrossView::*AMeasure)(const TtvxSliceDrawHeader &, bool));
    void MeasureCells();
    // Raises the rows to the heights the cells of the marked columns need wrapped in them.
    void MeasureCellHeights(const std::vector<bool> &AColumns);
    // The room a cell's self-drawn highlights (icons) take before its text.
    double CellExtrasWidth(const TtvxMeasureCell &ACell) const;
    // The steps of CalcSizes: start values by style, the templates' sizes (ssByMemoSize),
    // defaults for what nothing measured, a table narrowed to its page where it fits, and
    // names that keep their whole text.
    void StartSizes();
    void TakeMemoSizes();
    void FillUnmeasured();
    // Where the sizes were not measured from the texts: every header level and column at
    // least as wide as the longest word of its captions, so that none is cut inside a word.
    void HoldLongestWords();
    void HoldWord(const TtvxSliceDrawHeader &AHeader, bool AColumns);
    // Whether a caption has a word wider than its cell in the sizes computed last.
    bool CaptionsBreakInWords();
    // Narrows the row header levels of a table wider than its page, as far as the values
    // beside them need, to no less than a third of the page and no level below its longest word.
    bool BoundRowHeader();
    // Narrows what is wider than the page: the row header as a whole, then every column,
    // whose cells then wrap in it.
    bool BoundToPage();
    bool FitColumnsToPage();
    void FitNames();
    double NarrowestColumnBand();
    void SpreadColumnWidth(int AFirst, int ACount, double AWidth);
    void SpreadRowHeight(int AFirst, int ACount, double AHeight);

    // tvxpCrossViewPages.cpp
    // The slice a print takes instead of the own one: the slice set by code, else the
    // provider grid's; nullptr when the own slice prints.
    TtvxSlice *OtherSlice() const;
    // The print works on ASlice (a provider's with the grid's colours or the provider's
    // styles, and the provider's sizes).
    void TakeOtherSlice(TtvxSlice *ASlice);
    // Builds the pages of the slice in use, when it has a layout.
    void PrintSlice();
    // The column bands of the page being prepared, from the column widths alone.
    std::vector<TtvxpColumnCut> ColumnCuts();
    // A column's width when cutting: a column without width takes the default.
    double CutColWidth(int ACol);
    // The column header cells that span more than one column, for the cuts (FColumnSpans).
    void CollectColumnSpans();
    // Where a band that would end before column AColumn ends instead, so that no header
    // spanning the cut is left a part too narrow to show its caption whole.
    int CutBeforeCaptions(int AColumn, int AFirst, const std::vector<double> &ALefts);
    // Whether the header's caption shows whole, as it is printed, in a part AWidth wide.
    bool CaptionFitsWhole(const TtvxpHeaderSpan &ASpan, double AWidth);
    // The height of the column header levels AFirst to AEnd - 1.
    double HeaderLevelsHeight(int AFirst, int AEnd);
    void BuildCross();
    // Where the table starts across its first page: its Left, or beside the table before it
    // in a chain; one that starts off the paper starts at its edge (said in the notices).
    void TakePrintLeft();
    // Whether the table's row headers and first column, as they would print on a page of
    // their own, fit between the place it starts at and what lies beside it (FRoomRight),
    // with every caption whole that is whole there; a table that does not start at the left
    // margin, or has a view beside it, starts on a new page otherwise (StartOnNewPage).
    bool FitsBesideItsLeft();
    void StartOnNewPage();
    // The page loops, from the first page; they return the page where the table ends.
    int PrintDownThenAcross(int AFirstPage);
    int PrintAcrossThenDown(int AFirstPage);
    // The page a column band after the first goes on, after the page of the band before it.
    int ColumnBandPage(int APrevious);
    // Tells the engine where the table ends (on page AEndPage) and leaves it where the next
    // object starts: below the table, or beside its last columns (a NextCross).
    void FinishCross(int AEndPage);
    void CutColumnBands();
    void CutRowBands();
    // Raises ERpxNoRoom, naming the table and what does not fit, when no page holds its column
    // headers (AColumnHeader high) and a line of its rows, or its rows of the default height.
    void CheckFitsPage(double AColumnHeader, double ALaterRoom);
    void AddHeaderCell(const TtvxSliceDrawHeader &AHeader, bool AColumns);
    void FlushBand(bool AColumns, double AOffset, double ACut, double AShift, int AFirst, int ALast, int AFromPart = -1,
                   int AToPart = -1);
    void PrintPagePart(int ARowBand, int AColumnBand);
    void PrintNamesMemos(bool AColumnNames, double AX, double AY, double AWidth);
    // The data cell of a column and row as it prints, AWidth by AHeight at 0, 0, with the
    // template it copies (nullptr: none), before its print events.
    std::unique_ptr<TtvxpMemoView> MakeCell(int ACol, int ARow, double AWidth, double AHeight,
                                            const TtvxpMemoView *&ATemplate);
    // The data cells of a row over every column, for the row cuts.
    TtvxpCrossRowCuts::Cells RowCells(int ARow);
    // A row of data cells over the column band: the whole row, or its part APart of a row
    // that continues over pages.
    std::unique_ptr<TrpxBand> MakeCellRow(int ARow, int AColumnBand, int APart = -1);
    // The highlight rules of the cell's measure that take the cell: styles merge into the
    // cell's grid style (FCalcStyle, shown with grid colours), rules that draw themselves
    // join the memo's, and one that hides values empties its text.
    void ApplyCellHighlights(const TtvxMeasureCell &ACell, TtvxpMemoView &AMemo);
    void CopyInnerObjects(const TrpxView &ATemplate, TrpxBand &ABand, double ADx, double ADy) const;
    void RunBeforePrint(TrpxView &AMemo, const QString &AName);
    void PrintCornerMemo(TtvxpMemoView &AMemo, double ALeft, double ATop, double AWidth, double AHeight);

    // tvxpCrossViewDesign.cpp
    TrpxPoint MeasureTable();
    // The box takes the miniature's height, AHeight, and what lies below it in its band moves
    // with its bottom, so that the table prints as it did.
    void FitHeightInBand(double AHeight);
    // The data-cell templates as the designer shows them: visible, fixed, with the text of
    // their value.
    void ShowCellTemplates();
    void DrawMemo(QPainter *APainter, TrpxView &AMemo, bool AInner, double AScaleX, double AScaleY, TrpxPoint &AMax);
    bool HitGridLine(double AX, double AY, int &ALine, bool &AHorizontal) const;
    void DragHorizontalLine(double ADy);
    void DragVerticalLine(double ADx);

    double FMaxHeight = 0;
    TtvxpCube *FCube = nullptr;                     // not owned; free-notification link
    std::unique_ptr<TtvxSlice> FOwnSlice;           // the object listens to it
    TtvxSlice *FSlice = nullptr;                    // the slice in use
    TtvxSlice *FExternalSlice = nullptr;            // not owned
    TtvxpKeptDesign FKept = NewKeptDesign();        // stored values not applied yet
    TrpxCutBands FColumnBands, FRowBands;
    bool FDownThenAcross = false, FRepeatRowHeaders = true, FRepeatColumnHeaders = true;
    bool FShowColumnHeader = true, FShowRowHeader = true, FShowNames = true, FBorder = true;
    std::unique_ptr<TrpxBand> LargeBand;            // the work band while cutting
    TtvxpCutQueue FCutQueue;                        // the work band's cells by the cuts that take them
    std::vector<TrpxView *> FAllMemos;              // drawn by the last DrawCross; not owned
    MemoList FCellMemos, FCellHeaderMemos, FColumnMemos, FColumnTotalMemos, FCornerMemos, FRowMemos,
        FRowTotalMemos;
    std::vector<double> FGridX, FGridY;             // template edges of the last drawing
    int FGridUsed = -1;                             // 0 vertical, 1 horizontal line dragged; -1 none
    TrpxPoint FFirstMousePos, FLastMousePos;
    qint32 FMovingObjects = -1;                     // the dragged line's memo in FAllMemos
    bool FMouseDown = false;
    int FDesignCursor = 0;
    qint32 FGapY = 3, FGapX = 3;
    qint32 FMeasurePlace = -1, FMeasureIndex = -1;
    std::unique_ptr<TtvxSliceGridStyles> FGridStyles; // a copy of the imported grid styles
    bool FUseGridColors = false, FUseGridAlign = false;
    double FNextCrossGap = 0;
    TtvxpCrossView *FNextCross = nullptr;           // not owned; free-notification link
    bool FKeepTogether = false;
    std::vector<TrpxPoint> FHeadColSize, FHeadRowSize, FColSize, FRowSize; // design sizes
    std::vector<double> FCrossHeadColHeight, FCrossHeadRowWidth, FCrossColWidth,
        FCrossRowHeight;                            // computed for each print
    std::vector<double> FMinColWidth, FMinHeadRowWidth; // the narrowest a column or row level may get:
                                                        // its widest value and its captions' longest word
    std::unique_ptr<TtvxpMemoView> FCalcMemo;       // measures texts
    std::unique_ptr<TtvxCustomThemeStyle> FCalcStyle; // the style of the data cell being built
    double FMinYNamesHeight = 0;
    // The sizes were measured from the texts, or held to the page: a caption's word wider
    // than its cell breaks inside rather than being elided.
    bool FBreakLongWords = false;
    std::unique_ptr<TtvxpCrossPaintSizes> FPaintSizes;
    TtvxpSliceGridProvider *FSliceGridProvider = nullptr; // not owned; free-notification link
    QString FSliceGridProviderName;
    QString FLoadCubeName, FLoadNextCrossName; // read from the file, bound once the report is read
    // Printing state.
    double FRunningY = 0, FMaxRight = 0, FCellsX = 0;
    double FPrintLeft = 0;              // where the table starts on its first page, this print
    double FRoomRight = 0;              // where its first page ends: the page's width, or a view beside it
    bool FOnPageOfItsOwn = false;       // it started on a page it added, which holds nothing else
    // Where the table before it in a NextCross chain leaves it room, for one print of its
    // band: beside the last columns that table printed, on the page (-1: where its band
    // puts it) and at the height they start at.
    struct TChainedStart {
        double Left = 0;
        int Page = -1;
        double Y = 0;
    };
    std::optional<TChainedStart> FChained;
    TChainedStart FLastColumns;       // where the table's last column band starts, this print
    std::vector<double> FColumnLefts; // the left edge of every column while cutting, and the end
    std::vector<double> FRowTops;     // the top edge of every row while cutting, and the end
    std::map<int, std::vector<double>> FRowParts; // the part heights of the rows that continue over pages
    std::vector<TtvxpHeaderSpan> FColumnSpans; // column headers over several columns, for the cuts
};
