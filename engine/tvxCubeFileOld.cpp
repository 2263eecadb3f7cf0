// Reading the older cube layout ("MDCube M.m").
#include "engine/tvxCubeFile.h"

#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxStreams.h"
#include "engine/tvxUniqueValue.h"
#include "platform/data/FieldType.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>

namespace {

// The variant type that older files stored for a dataset column type.
int oldVarType(int AColumnType)
{
    // Column types are matched by number only; any type not listed gives varError, which
    // oldValueMinBytes counts as zero bytes, so that field's dictionary is then bounded only by
    // its captions, or, with captions off, capped at two entries.
    switch (AColumnType) {
    case 0: return 13;
    case 1: case 23: case 32: case 38: case 39: return varString;
    case 2: return varSmallint;
    case 3: case 4: case 14: return varInteger;
    case 5: return varBoolean;
    case 6: case 8: return varDouble;
    case 7: return varCurrency;
    case 9: case 10: case 11: case 40: return varDate;
    case 24: return varOleStr;
    case 25: return varInt64;
    case 36: return varSQLTimeStamp;
    case 37: return varFMTBcd;
    case 42: return varLongWord;
    case 43: return varShortInt;
    case 44: return varByte;
    default: return varError;
    }
}

// Smallest number of bytes StreamReadTypedVariant takes for a variant type.
qint64 oldValueMinBytes(int AVarType)
{
    // Types not listed count as zero bytes. They then add nothing to the room check, and the zero
    // is what lets checkOldEntryCount cap a valueless dictionary at two entries.
    switch (AVarType) {
    case varByte: case varBoolean: return 1;
    case varSmallint: case varString: case varOleStr: return 2;
    case varInteger: return 4;
    case varDouble: case varCurrency: case varDate: case varInt64: return 8;
    case varSQLTimeStamp: return 16;
    case varFMTBcd: return 34;
    default: return 0;
    }
}

// A dictionary's entries must fit in what is left of the body (a null entry 0
// has no value bytes); entries that take no bytes at all are at most two, the
// null and the one value.
void checkOldEntryCount(TtvxCubeFileReader &R, const TtvxCommonField *AField, qint32 ACount, bool AHasNull,
                        qint64 AValueBytes, qint64 ACaptionBytes)
{
    // The null entry, when present, is position 0 and has no value bytes; a count of 0 gives 0
    // values, not -1. Worked: 10 entries with a null, 8-byte values and 2-byte captions need 9*8 +
    // 10*2 = 92 bytes left.
    const qint64 values = ACount - (AHasNull && ACount > 0 ? 1 : 0);
    // RoomLeft is -1 when neither the stream's size nor an inflate limit is known; the size check
    // is skipped then, and only the valueless cap below applies.
    const qint64 room = R.RoomLeft();
    if (room >= 0 && values * AValueBytes + qint64(ACount) * ACaptionBytes > room)
        R.Fail(QStringLiteral("el diccionario de \"%1\" con %2 entradas excede los datos que quedan")
                   .arg(AField->CubeFieldName())
                   .arg(ACount));
    // With zero bytes an entry, the room check multiplies by zero and bounds nothing, so the count
    // is capped here instead.
    if (AValueBytes + ACaptionBytes == 0 && ACount > 2)
        R.FailValuelessEntries(AField, ACount);
}

// Only what later steps use: the precision, data size and dataset index are read and dropped in
// readOldFields.
struct OldField {
    QString Name, Caption;
    int ColumnType = 0;
    int DatePart = 0, TimePart = 0;
    bool HasFormat = false, HasKind = false;
    QString FormatStr, DecSeparator;
    int Kind = 0;
};

// True when version M.m is AMajor.AMinor or later; atLeast(3, 0, 2, 4) is true since 3 > 2, and
// atLeast(2, 3, 2, 4) is false.
bool atLeast(int M, int m, int AMajor, int AMinor)
{
    return M > AMajor || (M == AMajor && m >= AMinor);
}

// A caption: single-byte text in the same code page as the file's other texts.
QString ansiText(TStream &S)
{
    // The converted text is a heap buffer released with std::free just below; a null buffer gives
    // an empty caption.
    char16_t *p = AnsiTextToWideText(StreamReadAnsiText(S));
    const QString text = p ? QString::fromUtf16(p) : QString();
    std::free(p);
    return text;
}

// The field descriptions of an older file, in its version's layout.
std::vector<OldField> readOldFields(TtvxCubeFileReader &R, int M, int m)
{
    TStream &S = R.Stream();
    // Each description is counted as at least 6 bytes, so the count is bounded by the room left
    // before the field cap below.
    const qint32 count = R.ReadCount(6, "número de campos");
    if (count > tvxMaxOldCubeFields)
        R.Fail(QStringLiteral("%1 campos, más de los que admite un cubo").arg(count));
    std::vector<OldField> olds;
    for (qint32 i = 0; i < count; ++i) {
        OldField f;
        f.Name = StreamReadAnsiString(S);
        f.Caption = StreamReadAnsiString(S);
        // From 1.5 the precision is an i32; before it, a string sits in its place and is read and
        // dropped.
        if (atLeast(M, m, 1, 5))
            R.ReadInt32(); // precision
        else
            StreamReadAnsiString(S);
        f.ColumnType = R.ReadByte();
        // Versions 1.0 to 1.5 carry one more byte after the column type, skipped.
        if (M == 1 && m <= 5)
            R.ReadByte();
        f.DatePart = R.ReadByte();
        if (atLeast(M, m, 3, 3))
            f.TimePart = R.ReadByte();
        // Versions 1.2 and later of major 1, and 2.0, carry one more string, skipped.
        if ((M == 1 && m >= 2) || (M == 2 && m == 0))
            StreamReadAnsiString(S);
        if (atLeast(M, m, 2, 2))
            R.ReadInt32(); // data size
        if (atLeast(M, m, 3, 4))
            R.ReadInt32(); // index in the dataset
        if (atLeast(M, m, 3, 1)) {
            f.HasFormat = true;
            f.FormatStr = StreamReadAnsiString(S);
        }
        if (atLeast(M, m, 3, 2)) {
            f.HasKind = true;
            f.Kind = R.ReadByte();
            f.DecSeparator = StreamReadAnsiString(S);
        }
        // Parts past the last known date or time part are refused here, so the casts to
        // TtvxDateType and TtvxTimeType in foldOldDateParts only see known values.
        if (f.DatePart > odt_DayOfYear || f.TimePart > ott_Millisecond)
            R.Fail(QStringLiteral("el campo \"%1\" es de una parte desconocida (%2)")
                       .arg(f.Name)
                       .arg(std::max(f.DatePart, f.TimePart)));
        olds.push_back(f);
    }
    return olds;
}

// The cube's fields, one an older field, with their display formats.
void addOldFields(TtvxMasterFields *AFields, const std::vector<OldField> &AOlds)
{
    // Every field shows null as the resource's null text and compares texts without case.
    const QString nullText = GetResources()->Get(QStringLiteral("sNULL"));
    for (const OldField &o : AOlds) {
        TtvxCFieldProperties p;
        p.FieldProperties.CubeFieldName = o.Name;
        p.FieldProperties.CubeFieldDisplayLabel = o.Caption;
        p.FieldProperties.NullStr = nullText;
        p.FieldProperties.CaseSensitive = false;
        p.FieldProperties.DataType = tvxFieldTypeToDataType(TFieldType(o.ColumnType));
        p.FieldProperties.Saved = true;
        // Fields are added in file order, so cube field k matches olds[k]; the dictionaries and
        // record columns read later rely on that index.
        const int i = AFields->AddStreamField(p);
        TtvxCommonField *f = AFields->Items(i);
        // A stored kind within the known kinds sets kind, format and, when given, the decimal
        // separator; otherwise a file with only a format string (from 3.1) or an unknown kind gets
        // the format string alone.
        if (o.HasKind && o.Kind <= fkCustom && f->DisplayFormat()) {
            TtvxTypeFormat *tf = f->DisplayFormat()->TypeFormat();
            tf->SetKind(TtvxFormatKind(o.Kind));
            tf->SetFormatStr(o.FormatStr);
            if (!o.DecSeparator.isEmpty())
                tf->SetDecSeparator(o.DecSeparator);
        } else if (o.HasFormat && f->DisplayFormat()) {
            f->DisplayFormat()->TypeFormat()->SetFormatStr(o.FormatStr);
        }
    }
    AFields->ReNum();
}

// One field's dictionary: its values (and captions, when the version has them) into the field's
// unique values; the answer maps each stored position to its value's id.
std::vector<quint32> readOldDictionary(TtvxCubeFileReader &R, TtvxCommonUVField *AField, const OldField &AOld,
                                       bool ACaptionsOn)
{
    TStream &S = R.Stream();
    TtvxBaseUniqueValues *uv = AField->UniqueValues();
    if (!uv)
        R.Fail(QStringLiteral("el campo \"%1\" no tiene un tipo que se pueda usar").arg(AField->CubeFieldName()));
    // Counted at zero bytes here; the real check against the room left is checkOldEntryCount, once
    // the null flag and the value type are known.
    const qint32 c = R.ReadCount(0, "tamaño del diccionario");
    const bool hasNull = R.ReadByte() != 0;
    const int varType = oldVarType(AOld.ColumnType);
    // Captions, when the version has them, count as at least 2 bytes each.
    checkOldEntryCount(R, AField, c, hasNull, oldValueMinBytes(varType), ACaptionsOn ? 2 : 0);
    std::vector<PtvxCommonUV> stored;
    std::vector<QString> captions;
    // Values are added in loading mode and sorted and indexed once at the end; ids are taken from
    // the kept entries only after that.
    uv->SetLoading(true);
    TtvxValueBuffer buffer;
    for (qint32 i = 0; i < c; ++i) {
        quint32 id;
        if (hasNull && i == 0) {
            id = uv->AddValueId(nullptr);
        } else {
            const Variant v = StreamReadTypedVariant(S, varType);
            uv->VarValueToPointer(v, buffer);
            // Columns the engine cannot read come as null; any other value
            // that converts to none (a date past 9999) is refused.
            if (!v.IsNullOrEmpty() && buffer.IsNull() && AField->DataType() != tvdt_NotImplemented)
                tvxRefuseStoredValue(AField);
            id = uv->AddValueId(&buffer);
        }
        stored.push_back(uv->EntryById(id));
        // A caption follows every entry, the null entry too, so the reading stays aligned; an
        // empty string stands for none.
        captions.push_back(ACaptionsOn ? ansiText(S) : QString());
    }
    // Only a non-empty dictionary is sorted; SetIndex runs in either case.
    if (uv->Count() > 0)
        uv->Sort(true);
    uv->SetIndex();
    uv->SetLoading(false);
    uv->ResetManagersAfterLoad();
    bool anyCaption = false;
    for (const QString &t : captions)
        anyCaption = anyCaption || !t.isEmpty();
    // Custom captions are switched on only when at least one caption is non-empty, and each is set
    // by its entry's index after the sort.
    if (anyCaption) {
        uv->SetWithCustomCaption(true);
        for (size_t i = 0; i < stored.size(); ++i)
            if (!captions[i].isEmpty())
                uv->SetCaption(stored[i]->Index, captions[i]);
    }
    // Indexed by stored position: idOfPosition[p] is the id of the file's p-th dictionary entry,
    // which the record positions refer to.
    std::vector<quint32> idOfPosition(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        idOfPosition[i] = tvxUVId(stored[i]);
    return idOfPosition;
}

// The records: per field the position of its value in the field's dictionary.
void readOldRecords(TtvxCubeFileReader &R, TtvxSourceHolder *AHolder, const std::vector<OldField> &AOlds,
                    const std::vector<std::vector<quint32>> &AIdOfPosition)
{
    const int F = int(AOlds.size());
    // The holder gets one column per older field before any record is added.
    if (AHolder->BaseFieldsCount() < F)
        AHolder->AddFields(F - AHolder->BaseFieldsCount());
    // Each record is F little-endian i32 positions; with F 0 the loop reads nothing, whatever the
    // count says.
    const qint32 records = R.ReadCount(qint64(4) * F, "número de registros");
    std::vector<qint32> row(size_t(std::max(F, 1)));
    for (qint32 r = 0; r < records && F > 0; ++r) {
        R.ReadBytes(row.data(), qint64(F) * 4);
        const int at = AHolder->AddRecord();
        for (int b = 0; b < F; ++b) {
            const qint32 p = qFromLittleEndian(row[size_t(b)]);
            // A dictionary of 3 entries accepts positions 0 to 2; a 3 or a negative raises, naming
            // record r and the field.
            if (p < 0 || p >= qint32(AIdOfPosition[size_t(b)].size()))
                R.FailRecordPosition(r, p, AOlds[size_t(b)].Name);
            AHolder->Slot(at, b) = AIdOfPosition[size_t(b)][size_t(p)];
        }
    }
}

// Older files kept date and time parts as fields of their own ("#Month_X"):
// they become parts of their base field.
void foldOldDateParts(TtvxCube *ACube, const std::vector<OldField> &AOlds)
{
    TtvxMasterFields *fields = ACube->Fields();
    TtvxSourceHolder *holder = ACube->SourceHolder();
    bool deleted = false;
    // Runs backwards so that deleting field i leaves the fields not yet visited at their indexes,
    // keeping AOlds[i] in step with field i.
    for (int i = fields->Count() - 1; i >= 0; --i) {
        TtvxCommonField *old = fields->Items(i);
        const QString name = old->CubeFieldName();
        const OldField &o = AOlds[size_t(i)];
        const int us = int(name.indexOf(QLatin1Char('_')));
        // Only names such as "#Month_Sales" (a '#' start, an underscore, and a date or time part)
        // fold; the base is named by what follows the first underscore, here "Sales".
        if (!name.startsWith(QLatin1Char('#')) || us < 0 || (o.DatePart == 0 && o.TimePart == 0))
            continue;
        const int bi = fields->FieldIndex(name.mid(us + 1));
        // No such base, or a name that resolves to the field itself, leaves the field as it is.
        if (bi < 0 || bi == i)
            continue;
        TtvxCommonUVField *base = fields->Field(bi);
        TtvxSplitManager *sm = base->UniqueValues() ? base->UniqueValues()->SplitManager() : nullptr;
        TtvxCommonField *part = nullptr;
        // A date part wins when both are set; a base that cannot be split that way keeps the old
        // field.
        if (sm && o.DatePart != 0 && sm->CanUseDateSplit()) {
            sm->SetUseDateSplit(true);
            ACube->AddDatePath(base, TtvxDateType(o.DatePart));
            part = sm->DatePathsManager()->GetDatePathField(TtvxDateType(o.DatePart));
        } else if (sm && o.TimePart != 0 && sm->CanUseTimeSplit()) {
            sm->SetUseTimeSplit(true);
            ACube->AddTimePath(base, TtvxTimeType(o.TimePart));
            part = sm->TimePathsManager()->GetTimePathField(TtvxTimeType(o.TimePart));
        }
        if (!part)
            continue;
        // Layouts saved with the file name the part by the old field's name.
        part->SetCubeFieldName(name);
        part->SetCubeFieldDisplayLabel(old->CubeFieldDisplayLabel());
        // The record column and the field go together, so holder columns keep matching field
        // indexes.
        holder->DeleteField(i);
        fields->DeleteFieldAt(i);
        deleted = true;
    }
    // Split values are rebuilt once for all fields after any fold.
    if (deleted)
        for (int i = 0; i < fields->Count(); ++i)
            if (TtvxBaseUniqueValues *uv = fields->Field(i)->UniqueValues())
                uv->SplitManager()->CreateSplitValues(false);
}

} // namespace

bool tvxReadOldCubeBody(TtvxCube *ACube, TtvxCubeFileReader &R, const TtvxCubeFileHeader &H)
{
    TStream &S = R.Stream();
    const int M = H.Major, m = H.Minor;
    // Major 0 answers false: nothing is loaded.
    if (M == 0)
        return false;
    ACube->SetCaption(atLeast(M, m, 1, 4) ? StreamReadAnsiString(S) : QString());
    ACube->SetDescription(atLeast(M, m, 2, 4) ? StreamReadAnsiString(S) : QString());
    // Single bytes from 3.5 and from 3.6 on, skipped.
    if (atLeast(M, m, 3, 5))
        R.ReadByte();
    if (atLeast(M, m, 3, 6))
        R.ReadByte();
    // From 2.3 an i32 above 0 asks not to be loaded; this returns before any field is added.
    if (atLeast(M, m, 2, 3) && R.ReadInt32() > 0)
        return false;

    const std::vector<OldField> olds = readOldFields(R, M, m);
    // Once the field count is known, an inflating body may deliver only what the inflate limit
    // allows for that many fields.
    R.LimitInflatedBody(qint64(olds.size()));
    TtvxMasterFields *fields = ACube->Fields();
    addOldFields(fields, olds);
    std::vector<std::vector<quint32>> idOfPosition(olds.size());
    // Captions are off only for version 1.1; major 0 has already returned.
    const bool captionsOn = !(M <= 1 && m == 1);
    for (size_t k = 0; k < olds.size(); ++k)
        idOfPosition[k] = readOldDictionary(R, fields->Field(int(k)), olds[k], captionsOn);
    readOldRecords(R, ACube->SourceHolder(), olds, idOfPosition);
    foldOldDateParts(ACube, olds);

    // Only 1.3 and later of major 1 store the three selections; all other versions keep -1 for
    // each.
    qint32 selected[3] = {-1, -1, -1}; // measure, column and row
    if (M == 1 && m >= 3)
        for (qint32 &s : selected)
            s = R.ReadInt32();
    // From major version 3 on the slices carry their sizes; before, they run to the end.
    TtvxSlicesManager *slices = ACube->SlicesManager();
    // A 3.x file with a bad slice count or size raises in ReadSavedSlices; earlier files take all
    // that is left, up to the block limit.
    slices->KeepStream(M >= 3 ? R.ReadSavedSlices() : R.ReadRest(), true, M, m);
    slices->KeepSelection(selected[0], selected[1], selected[2]);
    return true;
}
