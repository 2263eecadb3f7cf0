/*
 * A report view that prints a cross-tab from a slice it owns, fed either by a cube object of the
 * report or by a named slice grid provider, never both. The slice's layout sets FMeasurePlace (0
 * when measures are on columns, 1 when on rows, otherwise -1) and each axis's level count.
 * UpdateMemoLists turns these into lists of template memos for cells, measure headers, column and
 * row headers with their totals, and corners, then resets texts, styles, sizes and placement.
 * PrepareMemos names the templates after the view and registers them with the report's script.
 * Style sheets and grid themes reach the same lists by item name.
 */
#include "report/tvxpCrossView.h"

#include "platform/rtl/WatchedLink.h"

#include "report/tvxpCube.h"
#include "report/tvxpPropertyEditors.h"
#include "report/tvxpProviders.h"

#include "views/tvxGridStyles.h"

#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxThemeStyle.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

// --- lifecycle ---

TtvxpCrossView::TtvxpCrossView(TComponent *AOwner)
    : TrpxView(AOwner), FOwnSlice(std::make_unique<TtvxSlice>(nullptr)),
      FCalcMemo(std::make_unique<TtvxpMemoView>()), FCalcStyle(std::make_unique<TtvxCustomThemeStyle>()),
      FPaintSizes(std::make_unique<TtvxpCrossPaintSizes>(this))
{
    // Level and template code reads FSlice, which here is the owned slice. Each size vector starts
    // with one entry.
    FSlice = FOwnSlice.get();
    FHeadColSize.resize(1);
    FHeadRowSize.resize(1);
    FColSize.resize(1);
    FRowSize.resize(1);
    FMinYNamesHeight = DefaultRowHeightInternal();
    SetColor(clWhite);
    Frame().Typ = ftAll;
    SetContainer(true);
    FCalcMemo->SetName(QStringLiteral("FCalcMemo"));
    // The view stays a listener of its own slice until the destructor removes it.
    FOwnSlice->ListnersManager()->AddListner(this);
    // The slice is not active yet, so FMeasurePlace is -1 and every level count is 0. This leaves
    // one cell template, two corners and no header templates, since TemplateColumns and
    // TemplateRows give 1.
    UpdateMemoLists();
}

TtvxpCrossView::~TtvxpCrossView()
{
    // The cube is left before the memo lists are cleared, and the listener is removed before the
    // owned slice is reset.
    BeforeDestruction();
    TtvxpCube::MoveUser(this, FCube, nullptr);
    FColumnBands.clear();
    FRowBands.clear();
    for (MemoList *list : {&FCellMemos, &FCellHeaderMemos, &FColumnMemos, &FColumnTotalMemos, &FCornerMemos,
                           &FRowMemos, &FRowTotalMemos})
        list->clear();
    FOwnSlice->ListnersManager()->RemoveListner(this);
    FOwnSlice.reset();
}

QString TtvxpCrossView::GetDescription() const
{
    return rpx::Text(QStringLiteral("obfrcCrossView"));
}

void TtvxpCrossView::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        // Kept designs forget the removed component first. SetCube(nullptr) then also empties the
        // owned slice.
        FKept.Forget(AComponent, AComponent == FCube);
        if (AComponent == FCube)
            SetCube(nullptr);
        if (AComponent == FNextCross)
            FNextCross = nullptr;
        if (AComponent == FSliceGridProvider)
            FSliceGridProvider = nullptr;
    }
    TrpxView::Notification(AComponent, Operation);
}

bool TtvxpCrossView::ExecuteAction(TtvxAction *Action)
{
    // A null action or any other kind of action returns false and rebuilds nothing.
    if (!Action || !dynamic_cast<TtvxSliceChangeAlert *>(Action->ChangeAlert()))
        return false;
    UpdateMemoLists();
    return true;
}

// --- properties ---

void TtvxpCrossView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxView::DefineProperties(AFiler);
    AFiler.Integer(QStringLiteral("GapX"), [this] { return FGapX; }, [this](int v) { SetGapX(v); });
    AFiler.Integer(QStringLiteral("GapY"), [this] { return FGapY; }, [this](int v) { SetGapY(v); });
    AFiler.Prop(QStringLiteral("Border"), FBorder);
    // Only the name is stored while reading; Loaded turns it into a cube link.
    AFiler.Text(QStringLiteral("Cube"), [this] { return FCube ? FCube->Name() : QString(); },
                [this](const QString &v) {
                    // Components of the same report are found once the whole file is read.
                    FLoadCubeName = v;
                });
    AFiler.Text(QStringLiteral("SliceGridProviderName"), [this] { return SliceGridProviderName(); },
                [this](const QString &v) { SetSliceGridProviderName(v); });
    AFiler.Prop(QStringLiteral("DownThenAcross"), FDownThenAcross);
    AFiler.Prop(QStringLiteral("RepeatRowHeaders"), FRepeatRowHeaders);
    AFiler.Prop(QStringLiteral("RepeatColumnHeaders"), FRepeatColumnHeaders);
    AFiler.Boolean(QStringLiteral("ShowColumnHeader"), [this] { return FShowColumnHeader; },
                   [this](bool v) { SetShowColumnHeader(v); });
    AFiler.Boolean(QStringLiteral("ShowRowHeader"), [this] { return FShowRowHeader; },
                   [this](bool v) { SetShowRowHeader(v); });
    AFiler.Boolean(QStringLiteral("ShowNames"), [this] { return FShowNames; }, [this](bool v) { SetShowNames(v); });
    AFiler.Prop(QStringLiteral("OnPrintCell"), OnPrintCell);
    AFiler.Prop(QStringLiteral("OnPrintColumnHeader"), OnPrintColumnHeader);
    AFiler.Prop(QStringLiteral("OnPrintRowHeader"), OnPrintRowHeader);
    // The editing flag is captured now, because the setter below runs later, when the value is
    // read.
    const bool editing = AFiler.Editing();
    AFiler.Text(QStringLiteral("NextCross"), [this] { return FNextCross ? FNextCross->Name() : QString(); },
                [this, editing](const QString &v) {
                    // Read with a report, the other cross-tab may come later in the file; set in
                    // the designer, it is found at once.
                    if (editing)
                        SetNextCrossName(v);
                    else
                        FLoadNextCrossName = v;
                });
    AFiler.Double(QStringLiteral("NextCrossGap"), [this] { return FNextCrossGap; },
                  [this](double v) { SetNextCrossGap(v); });
    AFiler.Prop(QStringLiteral("KeepTogether"), FKeepTogether);
    FPaintSizes->DefineProperties(AFiler, QStringLiteral("PaintSizes"));
    AFiler.Binary(QStringLiteral("Schema"), [this] { return SchemaValue(); },
                  [this](const QByteArray &v) { ReadSchema(v); });
    AFiler.Binary(QStringLiteral("Memos"), [this] { return MemosValue(); },
                  [this](const QByteArray &v) { ReadMemos(v); });
    AFiler.Binary(QStringLiteral("MemoSizes"), [this] { return SizesValue(); },
                  [this](const QByteArray &v) { ReadSizes(v); });
}

void TtvxpCrossView::Loaded()
{
    // A link read with a report names an object of the report that it may link to, as the
    // inspector takes it; the report is refused otherwise.
    const QString cubeName = std::exchange(FLoadCubeName, QString());
    const QString nextName = std::exchange(FLoadNextCrossName, QString());
    // Without a report nothing is resolved, and the names taken above are dropped.
    if (Report()) {
        if (!cubeName.isEmpty())
            SetCube(static_cast<TtvxpCube *>(tvxpLinkTarget(*this, QStringLiteral("Cube"), cubeName, [](auto *o) {
                return dynamic_cast<const TtvxpCube *>(o) != nullptr;
            })));
        if (!nextName.isEmpty())
            SetNextCross(static_cast<TtvxpCrossView *>(
                tvxpLinkTarget(*this, QStringLiteral("NextCross"), nextName,
                               [this](auto *o) { return o != this && dynamic_cast<const TtvxpCrossView *>(o); })));
    }
    // ApplyDeferred runs whether or not a report was found.
    ApplyDeferred();
}

void TtvxpCrossView::SetShowColumnHeader(bool Value)
{
    FShowColumnHeader = Value;
    // Showing or hiding a header or the names changes which parts are laid out, so the design
    // sizes are reset each time.
    ResetDesignSizes();
}

void TtvxpCrossView::SetShowRowHeader(bool Value)
{
    FShowRowHeader = Value;
    ResetDesignSizes();
}

void TtvxpCrossView::SetShowNames(bool Value)
{
    FShowNames = Value;
    ResetDesignSizes();
}

// --- sources ---

void TtvxpCrossView::SetCube(TtvxpCube *Value)
{
    // The design shown on the cube left stays the table's, for when it reads that cube again.
    if (FCube && Value != FCube)
        KeepDesign(FCube, FCube->Cube());
    // The user registration and the watched link move from the old cube to the new one. The view
    // reads from one source at a time, so a cube drops any slice grid provider. A null cube
    // empties the owned slice.
    TtvxpCube::MoveUser(this, FCube, Value);
    SwapWatchedLink(this, FCube, Value);
    if (Value) {
        FOwnSlice->SetCube(Value->Cube());
        // SetSliceGridProvider(nullptr) only calls SetCube for a non-null provider, so this does
        // not recurse.
        SetSliceGridProvider(nullptr);
    } else {
        FOwnSlice->SetCube(nullptr);
    }
    ApplyDeferred();
}

QString TtvxpCrossView::MissingForTable() const
{
    // With no cube there is nothing to report, and that includes a table fed by a provider.
    if (!FCube)
        return QString();
    if (!FCube->Active())
        return FCube->WhyNotOpen(Name());
    if (FOwnSlice->HaveLayout())
        return QString();
    return QStringLiteral("%1 no tiene campos en filas ni en columnas: elíjalos en el editor de la tabla (doble clic "
                          "sobre ella).")
        .arg(Name());
}

void TtvxpCrossView::SayMissing() const
{
    TrpxReport *report = Report();
    // A cube whose file did not open says so, naming the file, in place of what to set.
    if (!report || (FCube && FCube->SayOpenFault()))
        return;
    if (const QString missing = MissingForTable(); !missing.isEmpty())
        report->AddNotice(missing + QStringLiteral(" La tabla no se imprime."));
}

TtvxpSliceGridProvider *TtvxpCrossView::SliceGridProvider() const
{
    return FSliceGridProvider;
}

void TtvxpCrossView::SetSliceGridProvider(TtvxpSliceGridProvider *Value)
{
    SwapWatchedLink(this, FSliceGridProvider, Value);
    if (Value) {
        SetCube(nullptr);
        FSliceGridProviderName = Value->UserName();
    } else {
        FSliceGridProviderName.clear();
    }
}

QString TtvxpCrossView::SliceGridProviderName() const
{
    // The live provider's name comes first. Without a provider, the stored name is returned, so a
    // name whose provider was not found is still written back.
    return FSliceGridProvider ? FSliceGridProvider->UserName() : FSliceGridProviderName;
}

void TtvxpCrossView::SetSliceGridProviderName(const QString &Value)
{
    // The name is kept even when no provider is found. SetSliceGridProvider(nullptr), by contrast,
    // clears it.
    FSliceGridProviderName = Value;
    TtvxpSliceGridProvider *provider = FindSliceGridProvider(Value);
    SwapWatchedLink(this, FSliceGridProvider, provider);
    if (provider)
        SetCube(nullptr);
}

void TtvxpCrossView::SetNextCross(TtvxpCrossView *Value)
{
    // A link to the view itself is stored as null.
    SwapWatchedLink(this, FNextCross, Value == this ? nullptr : Value);
}

void TtvxpCrossView::SetNextCrossName(const QString &AName)
{
    // An empty name clears the link without raising an error.
    if (AName.isEmpty()) {
        SetNextCross(nullptr);
        return;
    }
    TrpxReport *report = Report();
    auto *next = report ? dynamic_cast<TtvxpCrossView *>(report->FindObject(AName)) : nullptr;
    // Only another cross-tab of the same report follows this one.
    if (!next || next == this) {
        // The refusal lists the report's other cross-tabs to choose from; without a report the
        // list is empty.
        std::vector<TrpxComponent *> all;
        if (report)
            report->AllObjects(all);
        QStringList others;
        for (const TrpxComponent *o : all)
            if (dynamic_cast<const TtvxpCrossView *>(o) && o != this)
                others << o->Name();
        throw ERpxError(
            tvxpLinkRefusal(QStringLiteral("NextCross"), AName, QStringLiteral("otra tabla del reporte"), others));
    }
    SetNextCross(next);
}

// --- levels ---

int TtvxpCrossView::ColumnLevels() const
{
    // Every level count is 0 while there is no slice or the slice is not active.
    return FSlice && FSlice->Active() ? FSlice->XAxisContainer()->VisibleLevelCount() : 0;
}

int TtvxpCrossView::RowLevels() const
{
    return FSlice && FSlice->Active() ? FSlice->YAxisContainer()->VisibleLevelCount() : 0;
}

int TtvxpCrossView::CellLevels() const
{
    // Measures that are not on an axis (for example, on the filter page) count as 0 cell levels.
    return FSlice && FSlice->Active() && FSlice->MeasuresContainer()->InAxis()
               ? FSlice->MeasuresContainer()->VisibleCount()
               : 0;
}

// A matrix of no columns or rows would leave nothing to print a cell with: one at least.
int TtvxpCrossView::TemplateColumns() const
{
    // With measures on columns, there are groups of CellLevels per column level. For example, one
    // field level plus the measures level, with 3 measures, gives 2 * 3 = 6. Otherwise there is
    // one column per level plus one, so 2 levels give 3: plain, subtotal and grand total.
    return std::max(1, FMeasurePlace == 0 ? ColumnLevels() * CellLevels() : ColumnLevels() + 1);
}

int TtvxpCrossView::TemplateRows() const
{
    return std::max(1, FMeasurePlace == 1 ? RowLevels() * CellLevels() : RowLevels() + 1);
}

int TtvxpCrossView::VisibleLevelOf(const TtvxAxisContainer *AAxis, int ARealLevel) const
{
    const int v = GetVisibleIndexOfLevel(AAxis, qint16(ARealLevel));
    // A level with no visible index falls back to its real level.
    return v < 0 ? ARealLevel : v;
}

int TtvxpCrossView::VisibleMeasureIndex(int AMeasureIndex) const
{
    if (!FSlice || AMeasureIndex < 0)
        return 0;
    // A negative index, a missing slice or a hidden measure all map to 0.
    return std::max(0, FSlice->MeasuresContainer()->GetVisibleIndex(AMeasureIndex));
}

int TtvxpCrossView::AxisKind(const TtvxAxisContainer *AAxis, int AVisIndex, int ALevels, bool AMeasuresHere) const
{
    // The node's level counted with the measures level; -1 for the grand total.
    const int t = AAxis->VisibleAxisNodes()->LevelOf(AVisIndex);
    // Levels at or past the measures level are shifted by one, because the node's level does not
    // count the measures level.
    const int v = AMeasuresHere && t >= 0 && t >= FMeasureIndex ? t + 1 : t;
    // Without measures, with ALevels = 2: the deepest node (t = 1) gives 0 (plain), t = 0 gives 1
    // (subtotal) and the grand total (t = -1) gives 2.
    int k = ALevels - 1 - v;
    if (!AMeasuresHere)
        return k;
    // With ALevels = 2 and FMeasureIndex = 1, the field node gives k = 1 and the grand total gives
    // k = 2. Both are above 0, so they drop to 0 and 1, the plain and grand groups.
    if (k > ALevels - FMeasureIndex - 1)
        --k;
    // Continuing that example with 3 measures, the grand total's third measure is 1 * 3 + 2 = 5,
    // the last of six template columns.
    return k * CellLevels() + VisibleMeasureIndex(AAxis->VisibleAxisNodes()->MeasureIndex(AVisIndex));
}

int TtvxpCrossView::ColumnKind(int ACol) const
{
    return AxisKind(FSlice->XAxisContainer(), ACol, ColumnLevels(), FMeasurePlace == 0);
}

int TtvxpCrossView::RowKind(int ARow) const
{
    return AxisKind(FSlice->YAxisContainer(), ARow, RowLevels(), FMeasurePlace == 1);
}

TtvxpMemoView *TtvxpCrossView::CellTemplate(int ACol, int ARow) const
{
    // The slice computes no cells while its measures stand on the filter page.
    if (FMeasurePlace < 0)
        return nullptr;
    const int a = TemplateColumns();
    // Kinds are clamped, so an out-of-range kind uses the edge column or row of the matrix instead
    // of falling outside it.
    const int c = std::clamp(ColumnKind(ACol), 0, a - 1);
    const int r = std::clamp(RowKind(ARow), 0, TemplateRows() - 1);
    // FCellMemos is row-major with a columns per row; cell (c = 2, r = 1) of a 3-column matrix is
    // index 5.
    const size_t i = size_t(r * a + c);
    return i < FCellMemos.size() ? FCellMemos[i].get() : nullptr;
}

TtvxpMemoView *TtvxpCrossView::HeaderTemplate(const TtvxSliceDrawHeader &AHeader, bool AColumns) const
{
    const TtvxAxisContainer *axis = AColumns ? FSlice->XAxisContainer() : FSlice->YAxisContainer();
    const bool measuresHere = FMeasurePlace == (AColumns ? 0 : 1);
    const int levels = AColumns ? ColumnLevels() : RowLevels();
    const int level = VisibleLevelOf(axis, AHeader.TreeRect.Level);
    // The measures level uses the measure-header memos. With levels = 2 and measures on level 0,
    // measure m uses index m + CellLevels; on level 1, it uses index m.
    if (measuresHere && level == FMeasureIndex) {
        const size_t i = size_t(VisibleMeasureIndex(AHeader.MeasureIndex) + CellLevels() * (levels - level - 1));
        return i < FCellHeaderMemos.size() ? FCellHeaderMemos[i].get() : nullptr;
    }
    // Corner 1 holds the column captions; corner 2 holds the first row level's caption.
    const TtvxpMemoView *names = FCornerMemos.size() > (AColumns ? 1u : 2u) ? FCornerMemos[AColumns ? 1 : 2].get()
                                                                            : nullptr;
    // Off the measure axis, headers are printed only while that corner memo has text, so emptying
    // it turns them off.
    if (!measuresHere && (!names || names->Text().isEmpty()))
        return nullptr;
    const MemoList &plain = AColumns ? FColumnMemos : FRowMemos;
    const MemoList &totals = AColumns ? FColumnTotalMemos : FRowTotalMemos;
    if (plain.empty())
        return nullptr;
    // Levels below the measures level have one memo pair less before them.
    const int index = std::clamp(measuresHere && level > FMeasureIndex ? level - 1 : level, 0, int(plain.size()) - 1);
    // The grand total and the start of a subtotal both use the total memo of the same level.
    const bool total = AHeader.CellProperties.Contains(pca_GrandTotal) || AHeader.CellProperties.Contains(pca_StartTotal);
    return (total ? totals : plain)[size_t(index)].get();
}

// --- templates ---

std::unique_ptr<TtvxpMemoView> TtvxpCrossView::CreateMemo(TComponent *AOwner) const
{
    auto memo = std::make_unique<TtvxpMemoView>(AOwner);
    memo->SetAutoWidth(false);
    memo->SetStretchMode(smDontStretch);
    memo->SetWordWrap(true);
    memo->Frame().Typ = ftAll;
    memo->Frame().Style = frsSolid;
    // Template memos print their text as typed; expressions are off.
    memo->SetAllowExpressions(false);
    return memo;
}

QString TtvxpCrossView::LevelCaption(const TtvxAxisContainer *AAxis, int AVisibleLevel) const
{
    const TtvxAxisLevelInfo info = GetVisibleLevelInfo(AAxis, qint16(AVisibleLevel));
    // The measures level takes the measures container's caption; a level with no region field gets
    // an empty caption.
    if (info.IsMeasure)
        return FSlice->MeasuresContainer()->Caption();
    return info.RegionField ? info.RegionField->Caption() : QString();
}

QString TtvxpCrossView::JoinedColumnCaptions() const
{
    // A level without caption adds no separator of its own.
    QStringList captions;
    for (int i = 0; i < ColumnLevels(); ++i)
        if (const QString caption = LevelCaption(FSlice->XAxisContainer(), i); !caption.isEmpty())
            captions << caption;
    // For example, levels captioned "Year", "" and "Region" give "Year, Region".
    return captions.join(QStringLiteral(", "));
}

void TtvxpCrossView::ResizeMemoLists()
{
    const int cellLevels = CellLevels();
    // Each axis level gets a plain memo and a total memo, except the measures level. The max keeps
    // the count at 0 or more.
    const int columnPairs = std::max(0, ColumnLevels() - (FMeasurePlace == 0 ? 1 : 0));
    const int rowPairs = std::max(0, RowLevels() - (FMeasurePlace == 1 ? 1 : 0));
    auto resize = [&](MemoList &AList, int ACount, const std::function<void(TtvxpMemoView &, int)> &AInit) {
        // Lists shrink from the back, so the first memos, with their user settings, are the ones
        // kept.
        while (int(AList.size()) > ACount) {
            // A template that goes, and what lies in it, is no longer reachable from the report's script.
            if (TrpxReport *report = Report()) {
                const TtvxpMemoView *gone = AList.back().get();
                report->RemoveScriptObject(gone);
                for (int i = 0; i < gone->ObjectCount(); ++i)
                    report->RemoveScriptObject(gone->Object(i));
            }
            AList.pop_back();
        }
        // AInit runs only for new memos, with their index; memos already there keep their text and
        // settings.
        while (int(AList.size()) < ACount) {
            AList.push_back(CreateMemo());
            AList.back()->SetTemplateOf(this);
            AInit(*AList.back(), int(AList.size()) - 1);
        }
    };
    auto header = [](TtvxpMemoView &m) {
        m.SetHAlign(haCenter);
        m.SetVAlign(vaCenter);
    };
    resize(FColumnMemos, columnPairs, [&](TtvxpMemoView &m, int i) {
        m.SetRestrictions(rfDontDelete | rfDontEdit);
        m.SetText(QStringLiteral("Column%1").arg(i));
        header(m);
    });
    auto totalInit = [&](TtvxpMemoView &m, int i) {
        m.SetRestrictions(rfDontDelete);
        // Index 0 is the grand total. ApplyStyle and GetStyle follow the same rule, with
        // "colgrand" and "rowgrand" at index 0.
        m.SetText(i == 0 ? QStringLiteral("Grand Total") : QStringLiteral("Total%1").arg(i));
        m.Font().SetStyle(fsBold);
        header(m);
    };
    resize(FColumnTotalMemos, columnPairs, totalInit);
    resize(FRowMemos, rowPairs, [&](TtvxpMemoView &m, int i) {
        m.SetRestrictions(rfDontDelete | rfDontEdit);
        m.SetText(QStringLiteral("Row%1").arg(i));
        header(m);
    });
    resize(FRowTotalMemos, rowPairs, totalInit);
    // There are two corners plus one per row level. ResetCornerTexts and PrepareMemos index
    // corners 0 and 1, so at least those two always exist.
    resize(FCornerMemos, RowLevels() + 2, [&](TtvxpMemoView &m, int) {
        m.SetRestrictions(rfDontDelete);
        header(m);
    });
    resize(FCellMemos, TemplateColumns() * TemplateRows(), [&](TtvxpMemoView &m, int) {
        m.SetRestrictions(rfDontDelete);
        m.SetHAlign(haRight);
        m.SetVAlign(vaCenter);
    });
    const int measureAxisLevels = FMeasurePlace == 0 ? ColumnLevels() : FMeasurePlace == 1 ? RowLevels() : 0;
    // There are no measure headers when the measures are off both axes. For example, 3 measures on
    // columns with 2 column levels give 6.
    resize(FCellHeaderMemos, FMeasurePlace < 0 ? 0 : cellLevels * measureAxisLevels, [&](TtvxpMemoView &m, int i) {
        m.SetRestrictions(rfDontDelete);
        m.SetText(QStringLiteral("CellHeader%1").arg(i));
        m.SetVAlign(vaCenter);
    });
}

void TtvxpCrossView::ResetCornerTexts()
{
    const bool active = FSlice && FSlice->Active();
    // Corner 0 is always blank. Corner 1 keeps its old text while the slice is inactive.
    FCornerMemos[0]->SetText(QString());
    if (active)
        FCornerMemos[1]->SetText(JoinedColumnCaptions());
    for (size_t k = 2; k < FCornerMemos.size(); ++k)
        FCornerMemos[k]->SetText(active && RowLevels() > 0 ? LevelCaption(FSlice->YAxisContainer(), int(k) - 2)
                                                             : QString());
}

void TtvxpCrossView::UpdateMemoLists()
{
    // Both are reset first, so an inactive slice, or measures on neither axis, leaves -1.
    FMeasurePlace = -1;
    FMeasureIndex = -1;
    if (FSlice && FSlice->Active()) {
        const TtvxFieldsContainer *c = FSlice->MeasuresContainer()->Container();
        if (c == FSlice->XAxisContainer()) {
            FMeasurePlace = 0;
            FMeasureIndex = FSlice->XAxisContainer()->MeasuresLevelVisibleIndex();
        } else if (c == FSlice->YAxisContainer()) {
            FMeasurePlace = 1;
            FMeasureIndex = FSlice->YAxisContainer()->MeasuresLevelVisibleIndex();
        }
    }
    // Place and index must be set before resizing, because every template count reads them. Texts
    // and styles follow the lists, then the size vectors, and ArrangeMemos runs last.
    ResizeMemoLists();
    ResetCornerTexts();
    ApplyGridStyles();
    // There is one header column size per column level plus one, one header row size per row
    // level, and one size per template column and row.
    FHeadColSize.resize(size_t(ColumnLevels() + 1));
    FHeadRowSize.resize(size_t(RowLevels()));
    FColSize.resize(size_t(TemplateColumns()));
    FRowSize.resize(size_t(TemplateRows()));
    CorrectDesignSizes();
    ArrangeMemos();
}

void TtvxpCrossView::AllTemplates(std::vector<TtvxpMemoView *> &AList) const
{
    // Memos are appended without clearing AList, in this order: cell headers, cells, column
    // plain/total pairs, row pairs, corners. The pair loops depend on ResizeMemoLists keeping each
    // total list as long as its plain list.
    for (const auto &m : FCellHeaderMemos)
        AList.push_back(m.get());
    for (const auto &m : FCellMemos)
        AList.push_back(m.get());
    for (size_t i = 0; i < FColumnMemos.size(); ++i) {
        AList.push_back(FColumnMemos[i].get());
        AList.push_back(FColumnTotalMemos[i].get());
    }
    for (size_t i = 0; i < FRowMemos.size(); ++i) {
        AList.push_back(FRowMemos[i].get());
        AList.push_back(FRowTotalMemos[i].get());
    }
    for (const auto &m : FCornerMemos)
        AList.push_back(m.get());
}

void TtvxpCrossView::PrepareMemos(bool ARegister)
{
    const QString name = Name();
    const int a = TemplateColumns();
    // The report is looked up only when registering; otherwise only names and texts are set.
    TrpxReport *report = ARegister ? Report() : nullptr;
    auto named = [&](TtvxpMemoView &AMemo, const QString &AName) {
        AMemo.SetGapX(FGapX);
        AMemo.SetGapY(FGapY);
        AMemo.SetName(AName);
        if (report)
            report->AddScriptObject(AName, &AMemo);
    };
    // The floor of 1 keeps the modulo below from dividing by zero.
    const int cellLevels = std::max(1, CellLevels());
    for (size_t i = 0; i < FCellHeaderMemos.size(); ++i) {
        TtvxpMemoView &m = *FCellHeaderMemos[i];
        named(m, name + QStringLiteral("CellHeader%1").arg(i));
        m.SetAllowExpressions(false);
        const TtvxMeasureField *measure = FSlice->MeasuresContainer()->GetVisibleMeasures(int(i) % cellLevels);
        m.SetText(QStringLiteral("[%1]").arg(measure ? measure->Caption() : QString()));
    }
    for (size_t i = 0; i < FCellMemos.size(); ++i) {
        // For a view named "Cross1" with a = 3, index 5 is named "Cross1Cell1_2": row 1, column 2.
        named(*FCellMemos[i], name + QStringLiteral("Cell%1_%2").arg(int(i) / a).arg(int(i) % a));
        FCellMemos[i]->SetValue(0);
    }
    auto headers = [&](MemoList &APlain, MemoList &ATotals, const TtvxAxisContainer *AAxis, bool AMeasuresHere,
                       const QString &APlainName, const QString &ATotalName) {
        for (size_t i = 0; i < APlain.size(); ++i) {
            QString caption;
            if (AAxis->VisibleLevelCount() > 0) {
                // The header index skips the measures level, so header i shows the caption of the
                // level after it once i reaches FMeasureIndex.
                const int level = AMeasuresHere && int(i) >= FMeasureIndex ? int(i) + 1 : int(i);
                caption = LevelCaption(AAxis, level);
            }
            named(*APlain[i], name + APlainName + QString::number(i));
            APlain[i]->SetText(QStringLiteral("[%1]").arg(caption));
            named(*ATotals[i], name + ATotalName + QString::number(i));
            ATotals[i]->SetText(QStringLiteral("Total(%1)").arg(caption));
        }
    };
    if (FSlice && FSlice->Active()) {
        headers(FColumnMemos, FColumnTotalMemos, FSlice->XAxisContainer(), FMeasurePlace == 0, QStringLiteral("Column"),
                QStringLiteral("ColumnTotal"));
        headers(FRowMemos, FRowTotalMemos, FSlice->YAxisContainer(), FMeasurePlace == 1, QStringLiteral("Row"),
                QStringLiteral("RowTotal"));
    }
    // Corners get a name, and join the script, only when the parts they sit in are shown.
    if (FShowColumnHeader && FShowRowHeader)
        named(*FCornerMemos[0], name + QStringLiteral("Corner0"));
    if (FShowColumnHeader && FShowNames) {
        named(*FCornerMemos[1], name + QStringLiteral("Corner1"));
        if (FSlice && FSlice->Active())
            FCornerMemos[1]->SetText(JoinedColumnCaptions());
    }
    if (FShowRowHeader && FShowColumnHeader && FShowNames)
        for (size_t k = 2; k < FCornerMemos.size(); ++k)
            named(*FCornerMemos[k], name + QStringLiteral("Corner%1").arg(k));
    ArrangeMemos();
    std::vector<TtvxpMemoView *> templates;
    AllTemplates(templates);
    for (TtvxpMemoView *t : templates)
        for (int i = 0; i < t->ObjectCount(); ++i)
            if (TrpxComponent *inner = t->Object(i)) {
                // Inner objects are named from their Tag, such as "Cross1Object7". Tags must
                // therefore differ, which CheckInnerTag enforces.
                const QString innerName = name + QStringLiteral("Object%1").arg(inner->Tag());
                inner->SetName(QString());
                inner->SetName(innerName);
                if (report)
                    report->AddScriptObject(innerName, inner);
            }
}

void TtvxpCrossView::CheckInnerTag(const TrpxComponent &AObject, int ATag) const
{
    std::vector<TtvxpMemoView *> templates;
    AllTemplates(templates);
    // The object being checked is skipped, so keeping its own tag is allowed.
    for (const TtvxpMemoView *t : templates)
        for (int i = 0; i < t->ObjectCount(); ++i)
            if (const TrpxComponent *other = t->Object(i); other && other != &AObject && other->Tag() == ATag)
                throw ERpxError(QStringLiteral("La propiedad Tag no acepta %1: otro objeto de las plantillas de %2 "
                                               "(%3) ya lo tiene; cada uno necesita el suyo, que le da su nombre.")
                                    .arg(QString::number(ATag), Name(), other->Name()));
}

// --- styles ---

QString TtvxpCrossView::CellStyleName(int AIndex) const
{
    // The table is indexed by flags: column total 8, row total 4, column grand 2, row grand 1.
    static const char *const names[16] = {
        "cell",         "cellrowgrand", "cellcolgrand",         "cellfullgrand", "cellrowtotal", "error",
        "cellrowtotalcolgrand", "error", "cellcoltotal", "cellrowgrandcoltotal", "error", "error",
        "cellfulltotal", "error", "error", "error"};
    const int a = TemplateColumns(), b = TemplateRows(), cellLevels = CellLevels();
    const int c = AIndex % a, r = AIndex / a;
    bool colTotal = false, colGrand = false, rowTotal = false, rowGrand = false;
    // With the measures on an axis the last CellLevels columns (rows) are the grand total's:
    // the one before them is still a subtotal.
    if (FMeasurePlace != 0) {
        // Without measures on columns, column 0 is plain, the last column is the grand total and
        // any in between are subtotals; a single column is plain.
        colGrand = c == a - 1 && c > 0;
        colTotal = c > 0 && c != a - 1;
    } else if (c >= cellLevels) {
        // With measures on columns, the first CellLevels columns are plain; for example, a = 6
        // with 3 measures makes columns 3 to 5 grand.
        colTotal = c < a - cellLevels;
        colGrand = !colTotal;
    }
    if (FMeasurePlace != 1) {
        rowGrand = r == b - 1 && r > 0;
        rowTotal = r > 0 && r != b - 1;
    } else if (r >= cellLevels) {
        rowTotal = r < b - cellLevels;
        rowGrand = !rowTotal;
    }
    // With a = 3 and b = 3 and no measures on either axis, index 5 (c = 2, r = 1) sets colGrand
    // and rowTotal: 2 + 4 = 6, "cellrowtotalcolgrand".
    return QLatin1String(names[int(colTotal) * 8 + int(rowTotal) * 4 + int(colGrand) * 2 + int(rowGrand)]);
}

void TtvxpCrossView::ApplyStyle(const TrpxStyle &AStyle)
{
    auto apply = [&](TtvxpMemoView &AMemo, const QString &AItem) {
        // A style that lacks the item leaves the memo as it is.
        if (const TrpxStyleItem *item = AStyle.Find(AItem))
            item->ApplyTo(AMemo);
    };
    for (auto &m : FCellHeaderMemos)
        apply(*m, QStringLiteral("cellheader"));
    for (size_t i = 0; i < FCellMemos.size(); ++i)
        apply(*FCellMemos[i], CellStyleName(int(i)));
    for (size_t i = 0; i < FColumnMemos.size(); ++i) {
        apply(*FColumnMemos[i], QStringLiteral("column"));
        apply(*FColumnTotalMemos[i], i == 0 ? QStringLiteral("colgrand") : QStringLiteral("coltotal"));
    }
    for (size_t i = 0; i < FRowMemos.size(); ++i) {
        apply(*FRowMemos[i], QStringLiteral("row"));
        apply(*FRowTotalMemos[i], i == 0 ? QStringLiteral("rowgrand") : QStringLiteral("rowtotal"));
    }
    for (auto &m : FCornerMemos)
        apply(*m, QStringLiteral("corner"));
}

void TtvxpCrossView::GetStyle(TrpxStyle &AStyle) const
{
    auto take = [&](const MemoList &AList, size_t AIndex, const QString &AItem) {
        // An empty list, or a missing second total memo, adds no item.
        if (AIndex < AList.size())
            AStyle.FindOrAdd(AItem).TakeFrom(*AList[AIndex]);
    };
    take(FCellHeaderMemos, 0, QStringLiteral("cellheader"));
    // Each cell memo is taken under its own style name, so cells that share a name write the same
    // item.
    for (size_t i = 0; i < FCellMemos.size(); ++i)
        take(FCellMemos, i, CellStyleName(int(i)));
    take(FColumnMemos, 0, QStringLiteral("column"));
    take(FColumnTotalMemos, 0, QStringLiteral("colgrand"));
    take(FColumnTotalMemos, 1, QStringLiteral("coltotal"));
    take(FRowMemos, 0, QStringLiteral("row"));
    take(FRowTotalMemos, 0, QStringLiteral("rowgrand"));
    take(FRowTotalMemos, 1, QStringLiteral("rowtotal"));
    take(FCornerMemos, 0, QStringLiteral("corner"));
}

void TtvxpCrossView::ImportColorFromGrid(const ItvxpSliceGrid *AGrid)
{
    const TtvxSliceGridStyles *styles = AGrid ? AGrid->GridStyles() : nullptr;
    // Without grid styles, the current grid colours and flag stay as they are.
    if (!styles)
        return;
    // A copy: the grid may go before the next print that still uses its colours.
    FGridStyles = TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr);
    FGridStyles->Assign(styles);
    FUseGridColors = true;
}

void TtvxpCrossView::ApplyThemeStyle(TtvxpMemoView &AMemo, const TtvxCustomThemeStyle &AStyle) const
{
    AMemo.SetColor(AStyle.FillColor());
    AMemo.SetFont(*AStyle.Font());
    AMemo.Font().SetColor(AStyle.TextColor());
    AMemo.SetGradientDirection(AStyle.GradientDirection());
    AMemo.SetGradientColor(AStyle.GradientColor());
}

bool TtvxpCrossView::GetCellGridStyle(const TtvxMeasureCell &ACell, TtvxCustomThemeStyle &AStyle) const
{
    if (!FUseGridColors || !FGridStyles)
        return false;
    // Subtotals and grand totals share one theme style; every other cell takes another.
    AStyle.Assign(FGridStyles->GetStyle(ACell.IsTotal || ACell.IsGrandTotal ? 11 : 5));
    return true;
}

void TtvxpCrossView::ApplyGridStyles()
{
    if (FUseGridColors && FGridStyles) {
        for (size_t k = 0; k < FCornerMemos.size(); ++k) {
            // Corners 0 and 1 use one theme style. With measures on rows, the corner of the
            // measures level uses its own; the other row corners share another.
            const int style = k < 2 ? 0 : (FMeasurePlace == 1 && int(k) == FMeasureIndex + 2 ? 10 : 8);
            ApplyThemeStyle(*FCornerMemos[k], *FGridStyles->GetStyle(style));
            FCornerMemos[k]->SetHAlign(haLeft);
        }
        for (auto &m : FCellHeaderMemos) {
            ApplyThemeStyle(*m, *FGridStyles->GetStyle(2));
            m->SetHAlign(haCenter);
        }
    }
    // With neither grid colours nor grid alignment in use, the header lists are left untouched.
    if (!FUseGridColors && !FUseGridAlign)
        return;
    auto headers = [&](MemoList &AList, const TtvxAxisContainer *AAxis) {
        for (size_t i = 0; i < AList.size(); ++i) {
            if (FUseGridColors && FGridStyles)
                ApplyThemeStyle(*AList[i], *FGridStyles->GetStyle(2));
            if (!FUseGridAlign || !FSlice)
                continue;
            const TtvxAxisLevelInfo info = GetVisibleLevelInfo(AAxis, qint16(i));
            // The measures level, and any level without a region field, keep their alignment.
            if (info.IsMeasure || !info.RegionField)
                continue;
            const TAlignment al = info.RegionField->Alignment();
            // Left and right justification map directly; any other alignment centres the header.
            AList[i]->SetHAlign(al == taLeftJustify ? haLeft : al == taRightJustify ? haRight : haCenter);
        }
    };
    if (!FSlice)
        return;
    headers(FColumnMemos, FSlice->XAxisContainer());
    headers(FColumnTotalMemos, FSlice->XAxisContainer());
    headers(FRowMemos, FSlice->YAxisContainer());
    headers(FRowTotalMemos, FSlice->YAxisContainer());
}
