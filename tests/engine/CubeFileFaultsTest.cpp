// Crafted cube files that once crashed the reader, overran a list or
// allocated without bound: each is refused with an error that says why.
#include "engine/tvxCubeFile.h"

#include "CubeTestCubes.h"
#include "DamagedFile.h"
#include "engine/tvxError.h"
#include "engine/tvxStreams.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/StreamIO.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// One field holding one stored value, in one record, without groups or slices.
QByteArray oneValueFile(const char *AType, const QByteArray &AValue)
{
    TMemoryStream s;
    StreamWriteInt32(s, 1);     // one entry
    StreamWriteByte(s, 0);      // no null
    s.WriteBuffer(AValue.constData(), AValue.size());
    StreamWriteByte(s, 0);      // no captions
    StreamWriteByte(s, 0);      // no groups
    StreamWriteInt32(s, 1);     // one record
    StreamWriteInt32(s, 0);
    StreamWriteByte(s, 0);      // no groups block
    StreamWriteInt32(s, 0);     // no slices
    return cubeFile(QByteArray("<Field CubeFieldName=\"F\" DataType=\"") + AType + "\" Saved=\"-1\"/>", s.Bytes());
}

QString loadError(const QByteArray &ABytes, bool *AActive = nullptr)
{
    TtvxCube cube;
    TBytesStream s(ABytes);
    QString error;
    try {
        cube.LoadFromStream(&s);
    } catch (const Exception &e) {
        error = e.Message;
    }
    if (AActive)
        *AActive = cube.Active();
    return error;
}

QByteArray timeStamp(quint16 AYear, quint16 AMonth, quint16 ADay, quint16 AHour)
{
    TSQLTimeStamp t;
    t.Year = AYear;
    t.Month = AMonth;
    t.Day = ADay;
    t.Hour = AHour;
    return QByteArray(reinterpret_cast<const char *>(&t), sizeof t);
}

QByteArray int32(qint32 AValue)
{
    TMemoryStream s;
    StreamWriteInt32(s, AValue);
    return s.Bytes();
}

// A packed decimal record: precision, sign and places, every digit byte ADigits.
QByteArray bcd(quint8 APrecision, quint8 APlaces, quint8 ADigits)
{
    TBcd b;
    b.Precision = APrecision;
    b.SignSpecialPlaces = APlaces;
    std::fill(std::begin(b.Fraction), std::end(b.Fraction), ADigits);
    return QByteArray(reinterpret_cast<const char *>(&b), sizeof b);
}

} // namespace

TEST(CubeFileFaults, ValuesNoPartCanHoldAreRefusedNamingTheField)
{
    double farDate = 2990000.0, farther = 1e158;
    const struct {
        const char *Type;
        QByteArray Value;
    } refused[] = {
        {"tvdt_Date", int32(0x7fffffff)},
        {"tvdt_Date", int32(0)},
        {"tvdt_Time", int32(86400000)},
        {"tvdt_TimeStamp", timeStamp(2024, 3, 5, 40)},
        {"tvdt_TimeStamp", timeStamp(2024, 13, 5, 10)},
        {"tvdt_DateTime", QByteArray(reinterpret_cast<const char *>(&farDate), 8)},
        {"tvdt_DateTime", QByteArray(reinterpret_cast<const char *>(&farther), 8)},
        {"tvdt_BCD", bcd(64, 63, 0xFF)},  // no digit is one
        {"tvdt_BCD", bcd(3, 0, 0x1A)},    // the last of its three digits is not one
        {"tvdt_BCD", bcd(65, 0, 0x11)},   // more digits than a record holds
    };
    // The append is refused for the same reason, onto an open cube that stays as it was.
    FixedClock clock;
    TtvxCube open;
    TBytesStream small(oneValueFile("tvdt_BCD", bcd(3, 2, 0x12)));
    ASSERT_TRUE(open.LoadFromStream(&small));
    const QByteArray before = saved(&open, TCompressionLevel::clNone);
    for (const auto &c : refused) {
        bool active = true;
        const QString error = loadError(oneValueFile(c.Type, c.Value), &active);
        EXPECT_FALSE(active) << c.Type;
        EXPECT_TRUE(error.contains(QStringLiteral("campo \"F\""))) << c.Type << ": " << error.toStdString();
        if (QByteArray(c.Type) != "tvdt_BCD")
            continue;
        QString appended;
        try {
            appendBytes(&open, oneValueFile(c.Type, c.Value));
        } catch (const Exception &e) {
            appended = e.Message;
        }
        EXPECT_TRUE(appended.endsWith(error.mid(error.indexOf(QStringLiteral("el campo")))))
            << appended.toStdString() << " / " << error.toStdString();
        EXPECT_TRUE(saved(&open, TCompressionLevel::clNone) == before);
    }
    for (const auto &[type, value] : {std::pair{"tvdt_TimeStamp", timeStamp(2024, 3, 5, 23)},
                                      std::pair{"tvdt_BCD", bcd(64, 63, 0x99)}, std::pair{"tvdt_BCD", bcd(0, 0, 0xFF)}}) {
        bool active = false;
        EXPECT_EQ(loadError(oneValueFile(type, value), &active), QString()) << type;
        EXPECT_TRUE(active) << type;
    }
}

TEST(CubeFileFaults, SchemasThatNoDataCanFillAreRefused)
{
    // The same part twice: the second would never get its values.
    const QByteArray quarter = "<Field CubeFieldName=\"#Q%1\" DataType=\"tvdt_Word\" Saved=\"0\" DateType=\"odt_Quarter\"/>";
    const QString twice = loadError(cubeFile("<Field CubeFieldName=\"D\" DataType=\"tvdt_Date\" Saved=\"-1\"><Fields>" +
                                                 QByteArray(quarter).replace("%1", "1") + QByteArray(quarter).replace("%1", "2") +
                                                 "</Fields></Field>",
                                             QByteArray()));
    EXPECT_TRUE(twice.contains(QStringLiteral("\"#Q2\""))) << twice.toStdString();
    // A saved attribute under a field that is not: its map would run over entries the file lacks.
    const QString under = loadError(cubeFile("<Field CubeFieldName=\"M\" DataType=\"tvdt_Integer\" Saved=\"0\"><Fields>"
                                             "<Field CubeFieldName=\"A\" DataType=\"tvdt_Integer\" Saved=\"-1\"/>"
                                             "</Fields></Field>",
                                             QByteArray()));
    EXPECT_TRUE(under.contains(QStringLiteral("\"A\""))) << under.toStdString();

    const QByteArray part = "<Fields><Field CubeFieldName=\"#Year_E\" DataType=\"tvdt_Word\" Saved=\"0\" "
                            "DateType=\"odt_Year\"/></Fields>";
    const QString error = loadError(cubeFile("<Field CubeFieldName=\"E\" DataType=\"tvdt_Error\" Saved=\"-1\">" + part +
                                                 "</Field>",
                                             QByteArray()));
    // Refused at the field that has no values, before the part below it.
    EXPECT_TRUE(error.contains(QStringLiteral("\"E\""))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("tvdt_Error"))) << error.toStdString();
}

namespace {

// An older-layout file of version 1.AMinor, up to its one field's record: a
// column of the given type code, standing for no date part.
void writeOldField(TMemoryStream &s, char AMinor, const QString &AName, quint8 AColumnType)
{
    const char header[] = {'M', 'D', 'C', '2', 'M', 'D', 'C', 'u', 'b', 'e', ' ', '1', '.', AMinor};
    s.WriteBuffer(header, 14);
    StreamWriteInt32(s, 1);                 // one field
    StreamWriteAnsiString(s, AName);
    StreamWriteAnsiString(s, AName);
    StreamWriteAnsiString(s, QString());    // the precision of the oldest files
    StreamWriteByte(s, AColumnType);
    StreamWriteByte(s, 0);
    StreamWriteByte(s, 0);                  // no date part
}

} // namespace

TEST(CubeFileFaults, AnOldFileWithADateFarBeyond9999IsRefused)
{
    TMemoryStream s;
    writeOldField(s, '0', QStringLiteral("D"), 9); // a date column
    StreamWriteInt32(s, 1);                 // one value, no null
    StreamWriteByte(s, 0);
    StreamWriteDouble(s, 1e158);
    StreamWriteUInt16(s, 0);                // no caption
    StreamWriteInt32(s, 1);
    StreamWriteInt32(s, 0);
    bool active = true;
    const QString error = loadError(s.Bytes(), &active);
    EXPECT_FALSE(active);
    EXPECT_TRUE(error.contains(QStringLiteral("campo \"D\""))) << error.toStdString();
}

TEST(CubeFileFaults, BytesThatAreNeitherPlainNorCompressedAreNoKnownCube)
{
    for (const QByteArray &bytes : {QByteArray("MDC2MDCUB2"), QByteArray("MDC2abcdef"), QByteArray("MDC2M")}) {
        bool active = true;
        EXPECT_EQ(loadError(bytes, &active), QStringLiteral("Formato de cubo desconocido!")) << bytes.toStdString();
        EXPECT_FALSE(active);
    }
}

TEST(CubeFileFaults, NothingIsReadPastWhatTheFileDeclares)
{
    auto t = tenRecords();
    TMemoryStream plain;
    t->Cube->SaveToStream(plain, TCompressionLevel::clNone);
    const QByteArray good = plain.Bytes();
    EXPECT_EQ(loadError(good), QString());

    // Data past the saved slices: refused, also when it would inflate to far more.
    EXPECT_TRUE(loadError(good + "more").contains(QStringLiteral("después de las rejillas guardadas")));
    const QByteArray bomb = "MDC2" + qCompress(good.mid(4) + QByteArray(8 << 20, '\0')).mid(4);
    EXPECT_LT(bomb.size(), 64 * 1024);
    EXPECT_TRUE(loadError(bomb).contains(QStringLiteral("después de las rejillas guardadas")));

    // Counts and sizes beyond what can be: refused before anything is made for them.
    int needed = 0;
    auto loadNeeding = [&](const QByteArray &ABytes) {
        TtvxCube cube;
        cube.SlicesManager()->OnNeedSlice = [&](TObject *, int) { ++needed; };
        TBytesStream s(ABytes);
        try {
            cube.LoadFromStream(&s);
        } catch (const Exception &e) {
            return e.Message;
        }
        return QString();
    };
    const QByteArray manySlices = good.left(good.size() - 4) + int32(1000);
    EXPECT_FALSE(loadNeeding(manySlices).isEmpty());
    EXPECT_FALSE(loadNeeding("MDC2" + qCompress(manySlices.mid(4)).mid(4)).isEmpty());
    EXPECT_TRUE(loadNeeding(good.left(good.size() - 4) + int32(0x7fffffff))
                    .contains(QStringLiteral("número de rejillas guardadas")));
    EXPECT_EQ(needed, 0);
    QByteArray hugeSchema = good;
    hugeSchema.replace(20, 4, int32(200 << 20));
    EXPECT_TRUE(loadError("MDC2" + qCompress(hugeSchema.mid(4)).mid(4)).contains(QStringLiteral("límite")));
}

namespace {

// The same file with its body compressed.
QByteArray compressed(const QByteArray &APlain)
{
    return "MDC2" + qCompress(APlain.mid(4)).mid(4);
}

// One integer field holding the value 0 once, then the records block that ARecords
// begins: a compressed file when asked.
QByteArray oneIntegerFile(const QByteArray &ARecords, bool ACompressed)
{
    TMemoryStream s;
    StreamWriteInt32(s, 1);
    StreamWriteByte(s, 0);
    StreamWriteInt32(s, 0);
    StreamWriteByte(s, 0);
    StreamWriteByte(s, 0);
    s.WriteBuffer(ARecords.constData(), ARecords.size());
    const QByteArray plain = cubeFile("<Field CubeFieldName=\"F\" DataType=\"tvdt_Integer\" Saved=\"-1\"/>", s.Bytes());
    return ACompressed ? compressed(plain) : plain;
}

} // namespace

TEST(CubeFileFaults, CountsBeyondWhatTheRestOfTheFileCanHoldAreRefusedAtOnce)
{
    // Zeros compress a thousandfold: the counts are refused before anything grows.
    const QByteArray zeros(1 << 16, '\0');
    const QByteArray manyRecords = oneIntegerFile(int32(0x7fffffff) + zeros, true);
    EXPECT_LT(manyRecords.size(), 4096);
    bool active = true;
    const QString records = loadError(manyRecords, &active);
    EXPECT_TRUE(records.contains(QStringLiteral("número de registros 2147483647 excede lo que pueden contener")))
        << records.toStdString();
    EXPECT_FALSE(active);
    const QByteArray integerField = "<Field CubeFieldName=\"F\" DataType=\"tvdt_Integer\" Saved=\"-1\"/>";
    const QByteArray manyEntries = compressed(cubeFile(integerField, int32(0x7fffffff) + zeros));
    const QString entries = loadError(manyEntries);
    EXPECT_TRUE(entries.contains(QStringLiteral("tamaño del diccionario 2147483647 excede lo que pueden contener")))
        << entries.toStdString();

    // Entries that take no bytes at all: a plain file of a few bytes declaring billions.
    const QByteArray unknownField = "<Field CubeFieldName=\"E\" DataType=\"tvdt_NotImplemented\" Saved=\"-1\"/>";
    const QString noBytes = loadError(cubeFile(unknownField, int32(0x7fffffff) + QByteArray(16, '\0')));
    EXPECT_TRUE(noBytes.contains(QStringLiteral("campo \"E\" tiene 2147483647 entradas"))) << noBytes.toStdString();
    TMemoryStream old;
    writeOldField(old, '1', QStringLiteral("U"), 0); // an unknown column: its values take no bytes
    StreamWriteInt32(old, 0x7fffffff);               // entries, without captions in 1.1
    StreamWriteByte(old, 0);
    const QString oldNoBytes = loadError(old.Bytes());
    EXPECT_TRUE(oldNoBytes.contains(QStringLiteral("campo \"U\" tiene 2147483647 entradas")))
        << oldNoBytes.toStdString();

    // What a compressed body may hold grows with its fields; a real one loads.
    const QByteArray threeRecords = int32(3) + QByteArray(12, '\0') + QByteArray(5, '\0'); // no groups, no slices
    EXPECT_EQ(loadError(oneIntegerFile(threeRecords, true), &active), QString());
    EXPECT_TRUE(active);
}

TEST(CubeFileFaults, RecordCountsPastTheLargestAreRefusedBeforeAdding)
{
    TtvxSourceHolder holder(nullptr); // no fields: counting alone
    holder.AddRecords(std::numeric_limits<int>::max() - 1);
    holder.AddRecord();
    EXPECT_EQ(holder.RecordsCount(), std::numeric_limits<int>::max());
    EXPECT_THROW(holder.AddRecords(1), EtvError);
    EXPECT_THROW(holder.AddRecord(), EtvError);
    EXPECT_EQ(holder.RecordsCount(), std::numeric_limits<int>::max());
}

// --- files the user chose that cannot be loaded or appended ---

namespace {

// Where the open cube 5, null, 5 stands: what a refused file must leave as it was.
struct CubeState {
    bool Active;
    QString Caption;
    int Records;
    std::vector<int> Column;
    bool operator==(const CubeState &) const = default;
};

CubeState stateOf(TtvxCube *ACube)
{
    CubeState s{ACube->Active(), ACube->Caption(), ACube->SourceHolder()->RecordsCount(), {}};
    for (int r = 0; r < s.Records; ++r)
        s.Column.push_back(ACube->SourceHolder()->GetUniqueValueIndex(r, ACube->Fields()->Items(0)));
    return s;
}

// The cube 5, null, 5 open, captioned, and counting what it tells its listeners and handlers.
struct WatchedCube {
    std::unique_ptr<TestCube> Cube;
    int Alerts = 0, Events = 0;

    WatchedCube()
    {
        auto t = std::make_unique<TestCube>();
        t->Data->AddField(QStringLiteral("N"), ftInteger);
        for (const Variant &v : {Variant(5), Variant::Null(), Variant(5)})
            t->Data->AppendRecord({v});
        t->Open();
        t->Cube->SetCaption(QStringLiteral("Ventas"));
        t->Cube->OnChanged = [this](TObject *, TtvxChangeAlert *) { ++Alerts; };
        for (TtvxNotifyEvent *e :
             {&t->Cube->BeforeOpen, &t->Cube->AfterOpen, &t->Cube->BeforeClose, &t->Cube->AfterClose})
            *e = [this](TObject *) { ++Events; };
        Cube = std::move(t);
    }
    TtvxCube *Get() const { return Cube->Cube.get(); }
    TtvxCube *operator->() const { return Get(); }
};

// Files of a cube that cannot be read, each with a part of the fault it must name.
std::vector<TDamagedFile> damagedFilesOf(TtvxCube *ACube)
{
    const QByteArray packed = saved(ACube, TCompressionLevel::clMax);
    const QByteArray plain = saved(ACube, TCompressionLevel::clNone);
    return {
        {"a compressed file cut short", packed.left(packed.size() - 8),
         "Los datos comprimidos terminan antes de tiempo"},
        {"a plain file cut inside its records", plain.left(plain.size() - 10), "excede los datos que quedan"},
        {"no cube file", QByteArray("<?xml version=\"1.0\"?><slice/>"), "Formato de cubo desconocido!"},
        {"a cube file's signature alone", QByteArray("MDC2"), "Formato de cubo desconocido!"},
        {"a folder", QByteArray(), "No se puede abrir el archivo"},
    };
}

// Runs a load or an append that must raise an EtvError starting with ATold and naming AFault.
void expectRefused(const std::function<void()> &ACall, const QString &ATold, const char *AFault)
{
    try {
        ACall();
        ADD_FAILURE() << "no error";
    } catch (const EtvError &e) {
        EXPECT_TRUE(e.Message.startsWith(ATold)) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QString::fromUtf8(AFault))) << e.Message.toStdString();
    }
}

} // namespace

// "Cargar cubo" of a file that cannot be read says which file and why, and
// leaves the cube as it was: an open one keeps its records and caption and
// tells nobody anything, a closed one stays closed under its own caption.
TEST(CubeFileFaults, AFileThatCannotBeLoadedIsRefusedAndTheCubeStaysAsItWas)
{
    FixedClock clock;
    QTemporaryDir dir;
    for (const bool open : {true, false}) {
        for (const TDamagedFile &c : damagedFilesOf(tenRecords()->Cube.get())) {
            SCOPED_TRACE(std::string(c.what) + (open ? ", on an open cube" : ", on a closed cube"));
            WatchedCube cube;
            if (!open) {
                cube->SetActive(false);
                cube->SetCaption(QStringLiteral("Sin cubo"));
            }
            const QString path = dir.filePath(QStringLiteral("dañado.mdc"));
            ASSERT_TRUE(PutDamagedFile(path, c.content));
            const CubeState before = stateOf(cube.Get());
            cube.Alerts = cube.Events = 0;
            expectRefused([&] { cube->LoadFromFile(path); },
                          QStringLiteral("No se cargó el cubo de \"%1\": ").arg(path), c.fault);
            EXPECT_EQ(stateOf(cube.Get()), before);
            EXPECT_EQ(cube->CubeSource(), tvcs_DataSource);
            EXPECT_TRUE(cube->CubeFile().isEmpty());
            if (open) {
                EXPECT_EQ(cube.Alerts, 0);
                EXPECT_EQ(cube.Events, 0);
            }
        }
    }
}

// A missing file is refused alike, and a good one still loads in place of the open cube.
TEST(CubeFileFaults, AMissingFileIsRefusedAndAGoodOneStillLoads)
{
    FixedClock clock;
    QTemporaryDir dir;
    WatchedCube cube;
    const QString gone = dir.filePath(QStringLiteral("no-existe.mdc"));
    EXPECT_THROW(cube->LoadFromFile(gone), EtvError);
    EXPECT_TRUE(cube->Active());
    auto t = tenRecords();
    t->Cube->SetCaption(QStringLiteral("Diez"));
    const QString good = dir.filePath(QStringLiteral("diez.mdc"));
    t->Cube->SaveToFile(good);
    ASSERT_TRUE(cube->LoadFromFile(good));
    EXPECT_EQ(cube->Caption(), QStringLiteral("Diez"));
    EXPECT_EQ(cube->SourceHolder()->RecordsCount(), 10);
    EXPECT_EQ(cube.Events, 4); // the open cube closed, the file's opened
}

// "Load additional cube" of a file that cannot be appended (damaged, no cube
// file, the older layout, other fields) says which file and why; the cube
// keeps its records and tells nobody anything.
TEST(CubeFileFaults, AFileThatCannotBeAppendedIsRefusedAndTheCubeKeepsItsRecords)
{
    FixedClock clock;
    QTemporaryDir dir;
    WatchedCube cube;
    std::vector<TDamagedFile> cases = damagedFilesOf(cube.Get());
    cases.push_back({"a cube file of other fields", saved(tenRecords()->Cube.get(), TCompressionLevel::clMax),
                     "el archivo tiene otros campos que el cubo abierto"});
    TMemoryStream old; // N: the value 5 in one record, in the older layout
    writeOldField(old, '0', QStringLiteral("N"), 3);
    StreamWriteInt32(old, 1);
    StreamWriteByte(old, 0);
    StreamWriteInt32(old, 5);
    StreamWriteUInt16(old, 0);
    StreamWriteInt32(old, 1);
    StreamWriteInt32(old, 0);
    ASSERT_EQ(loadError(old.Bytes()), QString());
    cases.push_back({"a cube file of the older layout", old.Bytes(), "el archivo es del formato antiguo de cubo"});
    for (const TDamagedFile &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("añadido.mdc"));
        ASSERT_TRUE(PutDamagedFile(path, c.content));
        const CubeState before = stateOf(cube.Get());
        cube.Alerts = cube.Events = 0;
        expectRefused([&] { cube->AppendFromFile(path); },
                      QStringLiteral("No se anexaron los registros de \"%1\": ").arg(path), c.fault);
        EXPECT_EQ(stateOf(cube.Get()), before);
        EXPECT_EQ(cube.Alerts, 0);
        EXPECT_EQ(cube.Events, 0);
    }
}
