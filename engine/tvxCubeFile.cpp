/*
 * Reads and writes cube files: a four-byte signature, then a body that is either plain or
 * zlib-compressed. TtvxCubeFileReader wraps the body stream and checks every count, position and
 * block size against the bytes left before it reads or allocates. When the body's size is unknown,
 * as with an inflating stream, it checks against a ceiling set by LimitInflatedBody instead. Any
 * broken input ends in EtvCubeFileError through Fail. tvxOpenCubeBody chooses the stream to read
 * from, the helpers validate header, groups and stored values, and tvxLoadCubeStream drives a load
 * into a cube, discarding partial results when reading throws.
 */
#include "engine/tvxCubeFile.h"

#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "engine/tvxStreams.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StreamIO.h"
#include "platform/rtl/ZStream.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>

// --- checked reading ---

TtvxCubeFileReader::TtvxCubeFileReader(TStream &AStream) : FStream(AStream)
{
    FSize = AStream.Size();
}

qint64 TtvxCubeFileReader::BytesLeft() const
{
    // A negative size means the stream cannot tell its length, and -1 is returned for "unknown".
    // Otherwise the result never drops below 0, even when the position is past the end.
    if (FSize < 0)
        return -1;
    return std::max<qint64>(0, FSize - FStream.Position());
}

void TtvxCubeFileReader::Fail(const QString &AMessage)
{
    throw EtvCubeFileError(QStringLiteral("Archivo de cubo dañado: %1").arg(AMessage));
}

void TtvxCubeFileReader::FailValuelessEntries(const TtvxCommonField *AField, qint64 ACount)
{
    Fail(QStringLiteral("el campo \"%1\" tiene %2 entradas que no guardan ningún valor")
             .arg(AField->CubeFieldName())
             .arg(ACount));
}

void TtvxCubeFileReader::FailNoDictionary(const TtvxCommonField *AField)
{
    Fail(QStringLiteral("el campo \"%1\" no tiene diccionario").arg(AField->CubeFieldName()));
}

void TtvxCubeFileReader::FailPartCount(const TtvxCommonField *AField, qint64 ACount)
{
    Fail(QStringLiteral("la parte \"%1\" tiene %2 valores").arg(AField->CubeFieldName()).arg(ACount));
}

void TtvxCubeFileReader::FailPartValuesLeft(const TtvxCommonField *AField)
{
    Fail(QStringLiteral("los valores de la parte \"%1\" exceden los datos que quedan").arg(AField->CubeFieldName()));
}

void TtvxCubeFileReader::FailRecordPosition(qint64 ARecord, qint64 APosition, const QString &AFieldName)
{
    Fail(QStringLiteral("registro %1: la posición %2 está fuera del diccionario de \"%3\"")
             .arg(ARecord)
             .arg(APosition)
             .arg(AFieldName));
}

qint32 TtvxCubeFileReader::ReadInt32()
{
    return StreamReadInt32(FStream);
}

quint8 TtvxCubeFileReader::ReadByte()
{
    return StreamReadByte(FStream);
}

QString TtvxCubeFileReader::ReadUtf8String()
{
    return StreamReadUtf8String(FStream);
}

void TtvxCubeFileReader::ReadBytes(void *ABuffer, qint64 ACount)
{
    FStream.ReadBuffer(ABuffer, ACount);
}

void TtvxCubeFileReader::LimitInflatedBody(qint64 AFieldCount)
{
    // A stream of known size is already bounded by its length. The ceiling is only for streams of
    // unknown size: at most the per-field allowance times the field count (at least one field),
    // capped by the body-wide maximum.
    if (FSize >= 0)
        return;
    const qint64 room = std::min(std::max<qint64>(AFieldCount, 1) * tvxMaxInflatedPerField, tvxMaxInflatedBody);
    FLimit = FStream.Position() + room;
}

qint64 TtvxCubeFileReader::RoomLeft() const
{
    if (FSize >= 0)
        return BytesLeft();
    if (FLimit < 0)
        return -1;
    return std::max<qint64>(0, FLimit - FStream.Position());
}

// Rejects negative counts, then counts whose elements cannot fit in the room left. With 8-byte
// elements, a count of 1000 needs 8000 bytes and fails if only 5000 remain. A negative element
// size is treated as 0, which passes any count. The message tells a truncated file apart from an
// exceeded inflation ceiling.
qint32 TtvxCubeFileReader::ReadCount(qint64 AElementBytes, const char *AWhat)
{
    const qint32 n = ReadInt32();
    if (n < 0)
        Fail(QStringLiteral("%1 por debajo de cero (%2)").arg(QString::fromUtf8(AWhat)).arg(n));
    const qint64 room = RoomLeft();
    if (room >= 0 && qint64(n) * std::max<qint64>(AElementBytes, 0) > room) {
        if (FSize >= 0)
            Fail(QStringLiteral("%1 %2 excede los datos que quedan").arg(QString::fromUtf8(AWhat)).arg(n));
        Fail(QStringLiteral("%1 %2 excede lo que pueden contener unos datos comprimidos")
                 .arg(QString::fromUtf8(AWhat))
                 .arg(n));
    }
    return n;
}

qint32 TtvxCubeFileReader::ReadEntryCount(qint64 AEntryBytes, const TtvxCommonField *AField)
{
    const qint32 n = ReadCount(AEntryBytes, "tamaño del diccionario");
    // Entries that take no bytes cannot be bounded by the data left, so at most 2 of them are
    // accepted.
    if (AEntryBytes <= 0 && n > 2)
        FailValuelessEntries(AField, n);
    return n;
}

qint64 tvxMinStoredValueBytes(TtvxDataType AType)
{
    // Gives the smallest number of bytes each stored value of a type occupies. Error and
    // not-implemented types count as 0, and types not listed count as 8.
    switch (AType) {
    case tvdt_Error:
    case tvdt_NotImplemented: return 0;
    case tvdt_Byte:
    case tvdt_Boolean: return 1;
    case tvdt_Word:
    case tvdt_SmallInteger:
    case tvdt_String:
    case tvdt_WideString: return 2;
    case tvdt_Integer:
    case tvdt_Date:
    case tvdt_Time: return 4;
    case tvdt_TimeStamp: return 16;
    case tvdt_BCD: return 34;
    default: return 8;
    }
}

qint32 TtvxCubeFileReader::ReadPosition(qint32 ACount, const char *AWhat)
{
    const qint32 p = ReadInt32();
    // Valid positions are 0..ACount-1, so a count of 0 rejects every position.
    if (p < 0 || p >= ACount)
        Fail(QStringLiteral("%1 %2 fuera de 0..%3").arg(QString::fromUtf8(AWhat)).arg(p).arg(ACount - 1));
    return p;
}

void TtvxCubeFileReader::ReadBlock(TMemoryStream &ABlock, const char *AWhat)
{
    qint32 size = ReadCount(1, AWhat);
    // The size must fit both the data left and the fixed block limit.
    if (size > tvxMaxCubeFileBlock)
        Fail(QStringLiteral("%1 %2 excede el límite de %3 bytes")
                 .arg(QString::fromUtf8(AWhat))
                 .arg(size)
                 .arg(tvxMaxCubeFileBlock));
    ABlock.Clear();
    char buffer[65536];
    // Reading in 64 KiB pieces means a block that claims more than it delivers stops in ReadBuffer
    // after little has been stored, instead of after a large allocation up front.
    while (size > 0) { // in pieces: only what really arrives is kept
        const qint32 piece = std::min<qint32>(size, qint32(sizeof buffer));
        FStream.ReadBuffer(buffer, piece);
        ABlock.WriteBuffer(buffer, piece);
        size -= piece;
    }
    ABlock.SetPosition(0);
}

std::unique_ptr<TMemoryStream> TtvxCubeFileReader::ReadSavedSlices()
{
    auto kept = std::make_unique<TMemoryStream>();
    char count[4];
    // The count is read raw so that it can be copied into the kept stream unchanged.
    const qint64 got = FStream.Read(count, 4);
    if (got == 0)
        return kept; // no saved slices at all
    if (got < 4)
        Fail(QStringLiteral("el archivo termina dentro del número de rejillas guardadas"));
    const qint32 n = qFromLittleEndian<qint32>(count);
    // The count is little-endian and must not exceed the slice limit. Each slice needs at least
    // its 4-byte size, so 10 slices need 40 bytes left when the size is known.
    if (n < 0 || n > tvxMaxSavedSlices || (BytesLeft() >= 0 && qint64(n) * 4 > BytesLeft()))
        Fail(QStringLiteral("número de rejillas guardadas %1 fuera de 0..%2").arg(n).arg(tvxMaxSavedSlices));
    // The kept stream repeats the layout: the count first, then each slice written back as a
    // block.
    kept->WriteBuffer(count, 4);
    for (qint32 i = 0; i < n; ++i) {
        TMemoryStream layout;
        ReadBlock(layout, "tamaño de la rejilla guardada");
        StreamWriteBlock(*kept, layout);
    }
    // The slices end the body: whatever follows is not read, let alone inflated.
    char extra;
    if (FStream.Read(&extra, 1) > 0)
        Fail(QStringLiteral("el contenido sigue después de las rejillas guardadas"));
    kept->SetPosition(0);
    return kept;
}

std::unique_ptr<TMemoryStream> TtvxCubeFileReader::ReadRest()
{
    auto rest = std::make_unique<TMemoryStream>();
    char buffer[65536];
    for (qint64 got; (got = FStream.Read(buffer, sizeof buffer)) > 0;) {
        // The total read is capped at the block limit, however the data arrives.
        if (rest->Size() + got > tvxMaxCubeFileBlock)
            Fail(QStringLiteral("las rejillas guardadas exceden el límite de %1 bytes").arg(tvxMaxCubeFileBlock));
        rest->WriteBuffer(buffer, got);
    }
    rest->SetPosition(0);
    return rest;
}

// --- envelope ---

namespace {

const char kSignature[] = "MDC2";
const char kNewHeader[] = "MDCUB2 ";
const char kOldHeader[] = "MDCube ";

TZCompressionLevel zlibLevel(TCompressionLevel ALevel)
{
    switch (ALevel) {
    case TCompressionLevel::clFastest: return zcFastest;
    case TCompressionLevel::clDefault: return zcDefault;
    case TCompressionLevel::clMax: return zcMax;
    default: return zcNone;
    }
}

// Parses exactly n ASCII decimal digits, so "07" gives 7. Any other character fails the whole
// file.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            TtvxCubeFileReader::Fail(QStringLiteral("dígitos de versión no válidos"));
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

void tvxWriteCubeFile(TtvxCube *ACube, TStream &AStream, TCompressionLevel ALevel, TtvxFilterManager *AFilter)
{
    // The signature is always written plain. With compression, only the body passes through zlib,
    // and Finish must run for the compressed stream to be complete.
    AStream.WriteBuffer(kSignature, 4);
    if (ALevel == TCompressionLevel::clNone) {
        tvxWriteCubeBody(ACube, AStream, AFilter);
        return;
    }
    TZCompressionStream z(AStream, zlibLevel(ALevel));
    tvxWriteCubeBody(ACube, z, AFilter);
    z.Finish();
}

// Reports the body through ABody and returns the decompressor when one is needed. The caller must
// keep the returned pointer alive while reading ABody. Both results null means there is no
// readable body: the signature is missing or unknown, or nothing follows it.
std::unique_ptr<TStream> tvxOpenCubeBody(TStream &AStream, TStream *&ABody)
{
    ABody = nullptr;
    char sig[4];
    if (AStream.Read(sig, 4) != 4 || !(memcmp(sig, "MDC2", 4) == 0 || memcmp(sig, "MDC1", 4) == 0))
        return nullptr;
    char head[7];
    const qint64 got = AStream.Read(head, 7);
    if (got <= 0)
        return nullptr; // a signature alone: no body
    // The header bytes are only peeked, and the stream is moved back so the body reader sees them
    // again.
    AStream.Seek(-got, soCurrent);
    if (got == 7 && (memcmp(head, kNewHeader, 7) == 0 || memcmp(head, kOldHeader, 7) == 0)) {
        ABody = &AStream;
        return nullptr;
    }
    // Neither a known plain body nor the start of a zlib stream.
    const auto b0 = quint8(head[0]), b1 = got > 1 ? quint8(head[1]) : quint8(0);
    // A zlib stream's first two bytes must show method 8, a window field of at most 7, and, read
    // as a big-endian number, a multiple of 31. For example, 0x78 0x9C gives 30876, which is 31 ×
    // 996.
    if (got < 2 || (b0 & 0x0F) != 8 || (b0 >> 4) > 7 || (b0 * 256 + b1) % 31 != 0)
        throw EtvError(0, GetResources()->Get(QStringLiteral("SUnknownCubeFormat")));
    auto z = std::make_unique<TZDecompressionStream>(AStream);
    ABody = z.get();
    return z;
}

TtvxCubeFileHeader tvxReadBodyHeader(TtvxCubeFileReader &AReader)
{
    TtvxCubeFileHeader h;
    char head[7];
    AReader.ReadBytes(head, 7);
    // The new header carries "MM?mm" with two-digit parts and an unchecked separator. The old one
    // carries "M?m". Any other header leaves h as it was constructed.
    if (memcmp(head, kNewHeader, 7) == 0) {
        char v[5];
        AReader.ReadBytes(v, 5);
        h.Layout = cfl_New;
        h.Major = digits(v, 2);
        h.Minor = digits(v + 3, 2);
    } else if (memcmp(head, kOldHeader, 7) == 0) {
        char v[3];
        AReader.ReadBytes(v, 3);
        h.Layout = cfl_Old;
        h.Major = digits(v, 1);
        h.Minor = digits(v + 2, 1);
    }
    return h;
}

// Counts every field at every nesting depth, not only the top level.
qint64 tvxCountFields(const TtvxFields *AFields)
{
    qint64 n = AFields->Count();
    for (int i = 0; i < AFields->Count(); ++i)
        if (const TtvxFields *sub = AFields->Items(i)->Fields())
            n += tvxCountFields(sub);
    return n;
}

bool tvxSavedInFile(const TtvxCommonField *AField)
{
    // A field counts as saved only when it and each of its masters up the chain are saved.
    return AField->Saved() && (!AField->MasterField() || tvxSavedInFile(AField->MasterField()));
}

void tvxUnsavedBaseFields(const TtvxMasterFields *AFields, std::vector<TtvxCommonUVField *> &AFirst,
                          std::vector<TtvxCommonUVField *> &ALater)
{
    for (int b = 0; b < AFields->Count(); ++b)
        if (TtvxCommonUVField *f = AFields->Field(b); !f->Saved() && f->UniqueValues())
            (f->CalculateAfterAll() ? ALater : AFirst).push_back(f);
}

void tvxReadGroupBlock(TtvxCubeFileReader &AReader, TtvxCommonGroupManager *AGroups, qint32 AValueCount,
                       const std::function<int(qint32)> &APosition, bool AAppending)
{
    // Layout: group count, index of the "other values" group (-1 for none), one caption per group,
    // then pairs of (value position, group position).
    const qint32 g = AReader.ReadCount(2, "número de grupos");
    const qint32 other = AReader.ReadInt32();
    if (other < -1 || other >= g)
        AReader.Fail(
            QStringLiteral("posición del grupo de los demás valores %1 fuera de -1..%2").arg(other).arg(g - 1));
    // The groups the stored positions stand for (their positions change as groups are made).
    std::vector<PtvxGroupValue> made;
    QHash<QString, int> namesakes; // appending: the stored groups of each caption so far
    for (qint32 i = 0; i < g; ++i) {
        const QString caption = AReader.ReadUtf8String();
        if (i == other) {
            AGroups->SetOtherCaption(caption);
            made.push_back(AGroups->CreateOtherGroup());
        } else {
            // When appending, the caption and how many earlier stored groups had that same caption
            // are passed to NamedGroup, so repeated captions reach distinct groups.
            made.push_back(AAppending ? AGroups->NamedGroup(caption, namesakes[caption]++)
                                      : AGroups->AddGroup(caption));
        }
    }
    const qint32 pairs = AReader.ReadCount(8, "número de miembros de grupos");
    for (qint32 i = 0; i < pairs; ++i) {
        const qint32 v = AReader.ReadPosition(AValueCount, "miembro de grupo");
        const qint32 gp = AReader.ReadPosition(g, "posición de grupo");
        // made maps stored group positions to the groups created here, because those groups' own
        // positions can shift as groups are added.
        const PtvxGroupValue target = made[size_t(gp)];
        // Members of the "other values" group are not stored explicitly, and a value that
        // APosition maps to a negative position is dropped.
        if (target->IsOther)
            continue;
        if (const int position = APosition(v); position >= 0)
            AGroups->AddUVInGroup(position, target->Index);
    }
}

void tvxCheckStoredValue(const TtvxCommonField *AField, TtvxValueBuffer &ABuffer)
{
    const TtvxDataType type = AField->DataType();
    // A null string value becomes 4 zero bytes, so it can be stored like any other string. Any
    // other non-null value must lie within its type's range, or the whole file fails.
    if ((type == tvdt_String || type == tvdt_WideString) && ABuffer.IsNull())
        memset(ABuffer.Alloc(4), 0, 4);
    else if (!ABuffer.IsNull() && !tvxStoredValueInRange(type, ABuffer.Data()))
        tvxRefuseStoredValue(AField);
}

void tvxRefuseStoredValue(const TtvxCommonField *AField)
{
    TtvxCubeFileReader::Fail(QStringLiteral("el campo \"%1\" guarda un valor que su tipo no admite (fechas: "
                                            "0001-01-01 .. 9999-12-31; números BCD: hasta 64 dígitos de 0 a 9)")
                                 .arg(AField->CubeFieldName()));
}

// --- loading into a cube ---

int tvxCheckCubeStream(TStream &AStream)
{
    // The stream is loaded into a throwaway cube only to validate it. The record count is returned
    // on success, and a stream that does not load raises the unknown-format error.
    TtvxCube probe;
    if (!probe.LoadFromStream(&AStream))
        throw EtvError(0, GetResources()->Get(QStringLiteral("SUnknownCubeFormat")));
    return probe.SourceHolder()->RecordsCount();
}

namespace {

// Back to an empty, inactive cube after a failed read, without the user's
// close events (the cube never opened).
void discardPartialCube(TtvxCube *ACube)
{
    // The state is forced to active so Close runs its closing steps. The user's handlers are
    // detached around the call and then put back, so they stay installed for later opens.
    const TtvxNotifyEvent before = ACube->BeforeClose, after = ACube->AfterClose;
    ACube->BeforeClose = nullptr;
    ACube->AfterClose = nullptr;
    ACube->SetCubeState(tvst_Active);
    ACube->Close();
    ACube->BeforeClose = before;
    ACube->AfterClose = after;
}

} // namespace

void tvxLoadCubeStream(TtvxCube *ACube, TStream &AStream)
{
    // Leftover fields or records from an earlier use are cleared before loading starts.
    if (ACube->Fields()->Count() > 0 || ACube->SourceHolder()->RecordsCount() > 0)
        discardPartialCube(ACube);
    ACube->SetCubeState(tvst_LoadingData);
    bool loaded = false;
    try {
        loaded = tvxReadCubeStream(ACube, AStream);
    } catch (...) {
        // On any exception the half-read cube is emptied before the error is passed on.
        discardPartialCube(ACube);
        throw;
    }
    if (!loaded) {
        // A stream that reads as "nothing to load" leaves the cube inactive, without the final
        // steps.
        ACube->SetCubeState(tvst_NotActive);
        return;
    }
    // After a successful read, capacity is adjusted, the field loaders are deleted, and only then
    // is the cube marked active.
    ACube->SourceHolder()->Recapacity();
    ACube->Fields()->DeleteLoaders();
    ACube->SetCubeState(tvst_Active);
}
