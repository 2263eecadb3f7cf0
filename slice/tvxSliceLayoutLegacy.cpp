// The binary layouts written before the XML ones (read only, versions up to
// 12): fixed records read in order, every count bounded by the stream itself.
#include "slice/tvxSliceLayout.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxError.h"
#include "engine/tvxFilters.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StreamIO.h"

using namespace tvx_layout;

namespace {

// Reads a binary layout in a single forward pass over FStream: Run calls the region, measure and
// filter readers in the order the records lie in the file, and each helper consumes its bytes
// whether or not the record can be used, so the stream stays aligned.
class LegacyReader {
public:
    // Holds references only, so the slice and the stream must outlive the reader, as they do for
    // the temporary built in LoadLegacy.
    LegacyReader(TtvxSlice &ASlice, TStream &AStream, quint16 AVersion)
        : FSlice(ASlice), FStream(AStream), FVersion(AVersion)
    {
    }

    void Run();

private:
    // Fixed-size little-endian reads; Bool treats any nonzero byte as true.
    qint32 Int() { return ReadLE<qint32>(FStream); }
    bool Bool() { return ReadLE<quint8>(FStream) != 0; }
    quint8 Byte() { return ReadLE<quint8>(FStream); }
    double Double() { return ReadLE<double>(FStream); }
    // A 16-bit length followed by that many Cp1252 bytes, converted to Unicode.
    QString String() { return Cp1252ToUnicode(FStream.ReadBytes(ReadLE<quint16>(FStream))); }
    // A count read from the file; the records it announces are read one by one, so a wrong one
    // ends in a read error at the end of the stream, never in a large allocation.
    qint32 Count();

    void ReadRegion(TtvxFieldsContainer *AContainer, bool AAxisRecords);
    void PlaceField(TtvxFieldsContainer *AContainer, int AEntry, const QString &AName, const QString &ACaption,
                    bool AMakeTotal, qint32 AOrder, bool AExpanded, quint8 AAlignment);
    void ReadMeasure();
    void ReadValueFilters();

    TtvxSlice &FSlice;
    TStream &FStream;
    quint16 FVersion;
};

qint32 LegacyReader::Count()
{
    // A negative count throws instead of reading as zero, because the bytes that follow would no
    // longer line up with the records.
    const qint32 n = Int();
    if (n < 0)
        throw EReadError(SReadError());
    return n;
}

// Filters are reset first so the value filter entries start from every value passing, and the
// script becomes Pascal before any measure inserts a generated procedure.
void LegacyReader::Run()
{
    if (FSlice.FilterManager())
        FSlice.FilterManager()->ResetAllFilters();
    UsePascalScript(FSlice);
    // These 8 bytes are skipped unread.
    FStream.ReadBytes(8);
    // The selection record exists only from version 7 on.
    if (FVersion > 6) {
        const qint32 measure = Int();
        const qint32 col = Int();
        const qint32 row = Int();
        FSlice.InternalSetSelected(measure, col, row, -1, -1);
    }
    // Page entries carry only a name and a caption; axis entries also carry total, order,
    // expansion and, later, alignment.
    ReadRegion(FSlice.PageContainer(), false);
    ReadRegion(FSlice.XAxisContainer(), true);
    ReadRegion(FSlice.YAxisContainer(), true);
    for (qint32 i = 0, n = Count(); i < n; ++i)
        ReadMeasure();
    ReadValueFilters();
    FSlice.SetHideColZeros(Bool());
    FSlice.SetHideRowZeros(Bool());
    // Sort types exist from version 2; a byte above md_tsa_BySelected is consumed but leaves the
    // axis default unchanged.
    if (FVersion >= 2) {
        const quint8 x = Byte();
        const quint8 y = Byte();
        if (x <= md_tsa_BySelected)
            FSlice.XAxisContainer()->SetDefaultTypeSort(TtvxTypeSortAxis(x));
        if (y <= md_tsa_BySelected)
            FSlice.YAxisContainer()->SetDefaultTypeSort(TtvxTypeSortAxis(y));
    }
    // These layouts store no axis type or extra grand totals, so both axes get the standard type
    // and an empty list.
    for (TtvxAxisContainer *axis : {FSlice.XAxisContainer(), FSlice.YAxisContainer()}) {
        axis->SetAxisType(at_Standard);
        axis->SetAdditionalGrandTotalFunctions({});
    }
}

void LegacyReader::ReadRegion(TtvxFieldsContainer *AContainer, bool AAxisRecords)
{
    // The entry index i is passed on so that the measures pseudo-field takes the position it had
    // among the listed entries.
    for (qint32 i = 0, n = Count(); i < n; ++i) {
        const QString name = String();
        const QString caption = String();
        if (!AAxisRecords) {
            PlaceField(AContainer, i, name, caption, true, -1, true, taLeftJustify);
            continue;
        }
        const bool makeTotal = Bool();
        const qint32 order = Int();
        const bool expanded = Bool();
        // Before version 7 no alignment byte is stored, and axis fields are left-justified.
        const quint8 alignment = FVersion >= 7 ? Byte() : quint8(taLeftJustify);
        PlaceField(AContainer, i, name, caption, makeTotal, order, expanded, alignment);
    }
}

void LegacyReader::PlaceField(TtvxFieldsContainer *AContainer, int AEntry, const QString &AName,
                              const QString &ACaption, bool AMakeTotal, qint32 AOrder, bool AExpanded,
                              quint8 AAlignment)
{
    // The record was already consumed by ReadRegion, so returning here skips only its effect, not
    // its bytes.
    if (AName.isEmpty() || !FSlice.Cube())
        return;
    TtvxSliceField *sliceField = FSlice.GetSliceFieldByName(AName);
    if (!sliceField) {
        // The measures pseudo-field is not a slice field, so it only moves the measures container
        // to this region.
        if (AName == QLatin1String("#MEASURES")) {
            FSlice.MeasuresContainer()->MoveToContainer(AContainer);
            FSlice.MeasuresContainer()->SetPosition(qint16(AEntry));
        }
        return;
    }
    TtvxRegionOfField placed;
    // A field already placed in any region keeps its first place; a later duplicate is dropped.
    if (FSlice.FindSliceFieldInRegions(sliceField, placed) >= 0)
        return;
    auto *field = new TtvxAxisField(AContainer->Fields(), sliceField, sliceField->FieldName(), ACaption);
    AContainer->Fields()->Append(field);
    field->SetTotalPosition(AMakeTotal ? tvtp_After : tvtp_Hide);
    // An alignment byte above taCenter keeps the field's default.
    if (AAlignment <= taCenter)
        field->SetAlignment(TAlignment(AAlignment));
    // An order of 1 is ascending; every other value, including 0, is descending.
    field->SetSortDirection(AOrder == 1 ? tvsd_Asc : tvsd_Desc);
    sliceField->SetCollapsed(!AExpanded);
}

void LegacyReader::ReadMeasure()
{
    // The short-circuit matters: before version 9 no calculated flag is stored, so no byte is
    // read.
    const bool calculated = FVersion >= 9 && Bool();
    const QString name = String();
    const QString caption = String();
    // Versions 3 and 4 store an extra string, and version 5 on an extra integer; both are read
    // only to advance the stream.
    if (FVersion >= 3 && FVersion <= 4)
        String();
    else if (FVersion >= 5)
        Int();
    const quint8 aggregate = Byte();
    const quint8 displayAs = Byte();
    const bool visible = Bool();
    std::vector<TtvxLegacyRange> ranges;
    if (FVersion >= 4) {
        for (qint32 i = 0, n = Count(); i < n; ++i) {
            TtvxLegacyRange r;
            r.Low = Double();
            r.High = Double();
            r.TextColor = Int();
            // Before version 10 only a text colour is stored, so the fill is NoColor.
            r.FillColor = FVersion >= 10 ? Int() : qint32(TtvxLegacyRange::NoColor);
            ranges.push_back(r);
        }
    }
    const quint8 alignment = FVersion >= 7 ? Byte() : quint8(taRightJustify);
    QString formula, filter;
    qint32 order = 0;
    // A measure with no field name (a count) stores no filter string, even from version 12.
    if (calculated) {
        formula = String();
        order = Int();
        if (FVersion >= 12)
            filter = String();
    } else if (!name.isEmpty() && FVersion >= 12) {
        filter = String();
    }

    // Everything has been read by now, so skipping the measure when there is no cube leaves the
    // stream at the next record.
    if (!FSlice.Cube())
        return;
    TtvxMeasuresContainer *measures = FSlice.MeasuresContainer();
    // Any byte from af_None up to af_FormulaDetail names an aggregate; a larger one is unknown.
    const bool knownAggregate = aggregate <= af_FormulaDetail;
    int i = -1;
    if (calculated) {
        i = measures->AddMeasure(nullptr, caption, af_Func, caption);
        TtvxMeasureField *m = measures->GetMeasure(i);
        // The procedure name comes from the measure's index, so the measure at index 3 calls
        // func_3.
        const QString procedure = QStringLiteral("func_%1").arg(i);
        m->SetScriptFunction(procedure);
        m->SetScriptOrder(order);
        // A known aggregate other than af_Func is kept as the aggregate used for totals.
        if (knownAggregate && aggregate != af_Func) {
            m->SetUseDifferentAggForTotals(true);
            m->SetAgrFuncForTotals(TtvxAgrFunc(aggregate));
        }
        InsertGeneratedProcedure(FSlice, procedure, formula);
    } else if (!name.isEmpty()) {
        TtvxSliceField *sliceField = FSlice.GetSliceFieldByName(name);
        if (!sliceField) {
            // The measure's filter procedure is not generated either.
            LeaveOutMeasure(FSlice, caption, name);
            return;
        }
        // An unknown aggregate byte falls back to af_Sum.
        i = measures->AddMeasure(sliceField, caption, knownAggregate ? TtvxAgrFunc(aggregate) : af_Sum, caption);
    } else {
        i = measures->AddMeasure(nullptr, caption, af_Count, caption);
    }
    TtvxMeasureField *m = measures->GetMeasure(i);
    if (!filter.isEmpty()) {
        // The filter procedure of the measure at index 3 is func_f3.
        const QString procedure = QStringLiteral("func_f%1").arg(i);
        m->SetFilterScriptFunction(procedure);
        InsertGeneratedProcedure(FSlice, procedure, filter);
    }
    m->SetCaption(caption);
    if (displayAs <= da_ColRank)
        m->SetDisplayAs(TtvxDisplayAs(displayAs));
    m->SetVisible(visible);
    if (alignment <= taCenter)
        m->SetAlignment(TAlignment(alignment));
    // An empty range list leaves the measure's highlights untouched.
    ApplyLegacyRanges(*m, ranges);
}

int IndexOfText(const TtvxSliceField *AField, const QString &AText)
{
    // Compares the text form of each unique value and returns the first match; a null field or
    // text that matches nothing gives -1.
    for (int u = 0; AField && u < AField->UVCount(); ++u)
        if (VarToStr(AField->GetUVValue(u)) == AText)
            return u;
    return -1;
}

// One entry per cube field: the listed values stop passing. Versions 6 and above 7 list value
// indexes, the others the values as text.
void LegacyReader::ReadValueFilters()
{
    // Versions 6 and 8 onwards store indexes; versions 1 to 5 and 7 store text.
    const bool byIndex = FVersion > 7 || FVersion == 6;
    TtvxCube *cube = FSlice.Cube();
    TtvxFilterManager *fm = FSlice.FilterManager();
    // Entry i belongs to cube field i, so entries are positional and none may be omitted.
    for (qint32 i = 0, n = Count(); i < n; ++i) {
        const qint32 k = Count();
        // An empty entry is skipped before the field index is checked, so trailing empty entries
        // beyond the cube are harmless.
        if (k == 0)
            continue;
        if (!cube || !fm || i >= cube->Fields()->Count())
            throw EtvError(0, QStringLiteral("a value filter names field %1 of %2")
                                  .arg(i)
                                  .arg(cube ? cube->Fields()->Count() : 0));
        // Every value is read before the filter changes, so that a short stream leaves it as it was.
        std::vector<int> indexes;
        TtvxCommonField *cubeField = cube->Fields()->Items(i);
        TtvxSliceField *sliceField = FSlice.SliceFields()->GetItemByCubeField(cubeField);
        for (qint32 v = 0; v < k; ++v)
            indexes.push_back(byIndex ? Int() : IndexOfText(sliceField, String()));
        TtvxCubeFieldFilter *filter = fm->UVFilter()->GetCubeFieldFilter(cubeField);
        // With no filter for this field, the values have still been consumed, so the stream
        // remains aligned.
        if (!filter)
            continue;
        // The values are set within one update batch; indexes outside the filter's range are
        // ignored.
        filter->BeginUpdateField();
        for (const int index : indexes)
            if (index >= 0 && index < filter->UVCount())
                filter->SetFilter(index, false);
        filter->EndUpdateField();
    }
}

} // namespace

namespace tvx_layout {

bool LoadLegacy(TtvxSlice &ASlice, TStream &AStream, quint16 AVersion)
{
    // The change batch is opened before Clear, and ApplyChanges reports filters, both axis
    // captions and the load as changed together.
    ASlice.StartChange();
    ASlice.Clear();
    LegacyReader(ASlice, AStream, AVersion).Run();
    ASlice.ApplyChanges({chs_FiltersChanged, chs_CapXAxis, chs_CapYAxis, chs_Load});
    // A failed read surfaces as a thrown exception, so the return value is always true.
    return true;
}

} // namespace tvx_layout
