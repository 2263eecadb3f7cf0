// Damaged copies of saved cube files, one bit changed or the end cut off, in
// many places chosen by fixed seeds: whatever "Cargar cubo" refuses, "Cargar
// cubo adicional" refuses too, for the same reason, and the open cube stays
// as it was, to the byte of its saved file.
#include "engine/tvxCubeFile.h"

#include "CubeTestCubes.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

// Forty sales of six cities over a year: Ciudad grouped ("Norte", and the
// Other group shown as "Resto") with a caption of its own on Faro, Fecha
// split into its month (grouped by season, kept in the groups block) and
// hour, Importe with nulls.
std::unique_ptr<TestCube> fortySales()
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("Ciudad"), ftString, 12);
    t->Data->AddField(QStringLiteral("Importe"), ftFloat);
    t->Data->AddField(QStringLiteral("Fecha"), ftDateTime);
    const char *const cities[] = {"Braga", "Faro", "Lisboa", "Porto", "Coimbra", "Évora"};
    for (int r = 0; r < 40; ++r)
        t->Data->AppendRecord(
            {Variant(QString::fromUtf8(cities[r * 7 % 6])), r % 9 == 0 ? Variant::Null() : Variant(r * 12.5),
             Variant::FromDateTime(EncodeDate(2024, r % 12 + 1, r % 28 + 1) + EncodeTime(r % 24, 0, 0, 0))});
    t->Source->SetDefaultDateSplitPaths({odt_Month});
    t->Source->SetDefaultTimeSplitPaths({ott_Hour});
    t->Open();
    auto *ciudad = static_cast<TtvxCommonUVField *>(t->Cube->Fields()->ItemsAtName(QStringLiteral("Ciudad")));
    ciudad->SetCanGroup(true);
    TtvxCommonGroupManager *g = ciudad->GroupManager();
    g->AddUVInGroup(ciudad->UniqueValues()->GetUVIndex(Variant(QStringLiteral("Porto"))),
                    g->CreateGroup(QStringLiteral("Norte"))->Index);
    g->CreateOtherGroup();
    g->SetOtherCaption(QStringLiteral("Resto"));
    ciudad->UniqueValues()->SetWithCustomCaption(true);
    ciudad->UniqueValues()->SetCaption(ciudad->UniqueValues()->GetUVIndex(Variant(QStringLiteral("Faro"))),
                                       QStringLiteral("Faro (Algarve)"));
    TtvxCommonField *month =
        t->Cube->Fields()->ItemsAtName(QStringLiteral("Fecha"))->Fields()->ItemsAtName(QStringLiteral("#Month_Fecha"));
    month->SetCanGroup(true);
    TtvxCommonGroupManager *seasons = month->GroupManager();
    const int summer = seasons->CreateGroup(QStringLiteral("Verano"))->Index;
    for (const int m : {6, 7, 8})
        seasons->AddUVInGroup(m - 1, summer);
    return t;
}

// The reason after the text that names the file.
QString reasonOf(const QString &AMessage, const QString &ATold)
{
    return AMessage.startsWith(ATold) ? AMessage.mid(ATold.size()) : QStringLiteral("(no reason) ") + AMessage;
}

// The copies of AFile to try: each of ACount bits flipped alone, and the file
// cut short by 1, 2, 4, 8 and 16 bytes and at ACount places; fixed by ASeed.
std::vector<QByteArray> damagedCopies(const QByteArray &AFile, unsigned ASeed, int ACount)
{
    std::mt19937 rng(ASeed);
    std::uniform_int_distribution<qsizetype> at(0, AFile.size() - 1);
    std::vector<QByteArray> copies;
    for (int i = 0; i < ACount; ++i) {
        QByteArray c = AFile;
        c[at(rng)] ^= char(1 << (rng() % 8));
        copies.push_back(c);
    }
    for (const qsizetype cut : {1, 2, 4, 8, 16})
        copies.push_back(AFile.left(AFile.size() - cut));
    for (int i = 0; i < ACount; ++i)
        copies.push_back(AFile.left(at(rng)));
    return copies;
}

} // namespace

TEST(CubeAppendDamaged, WhatALoadRefusesAnAppendRefusesForTheSameReasonLeavingTheCubeAsItWas)
{
    FixedClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dañado.mdc"));
    const QString loadTold = QStringLiteral("No se cargó el cubo de \"%1\": ").arg(path);
    const QString appendTold = QStringLiteral("No se anexaron los registros de \"%1\": ").arg(path);
    auto sales = fortySales();
    const struct {
        const char *name;
        TCompressionLevel level;
        unsigned seed;
    } files[] = {{"compressed at most", TCompressionLevel::clMax, 20240601},
                 {"compressed fastest", TCompressionLevel::clFastest, 20240602},
                 {"plain", TCompressionLevel::clNone, 20240603}};
    int refused = 0, appended = 0;
    for (const auto &file : files) {
        const QByteArray good = saved(sales->Cube.get(), file.level);
        TtvxCube target;
        TBytesStream goodStream(good);
        ASSERT_TRUE(target.LoadFromStream(&goodStream));
        QByteArray before = saved(&target, TCompressionLevel::clNone);
        for (const QByteArray &copy : damagedCopies(good, file.seed, 120)) {
            SCOPED_TRACE(QStringLiteral("%1, %2 of %3 bytes")
                             .arg(QLatin1String(file.name))
                             .arg(copy.size())
                             .arg(good.size())
                             .toStdString());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(copy);
            f.close();
            QString loadReason;
            try {
                TtvxCube probe;
                probe.LoadFromFile(path);
            } catch (const EtvError &e) {
                loadReason = reasonOf(e.Message, loadTold);
            }
            QString appendReason;
            try {
                target.AppendFromFile(path);
            } catch (const EtvError &e) {
                appendReason = reasonOf(e.Message, appendTold);
            }
            if (!loadReason.isEmpty()) {
                ++refused;
                EXPECT_EQ(appendReason.toStdString(), loadReason.toStdString());
            }
            EXPECT_TRUE(target.Active());
            if (!appendReason.isEmpty()) {
                EXPECT_TRUE(saved(&target, TCompressionLevel::clNone) == before)
                    << "the refused append changed the cube";
            } else {
                // A copy that still loads appends (a flipped bit in a value, a caption):
                // the records are added to a new target.
                ++appended;
                TBytesStream again(good);
                ASSERT_TRUE(target.LoadFromStream(&again));
                before = saved(&target, TCompressionLevel::clNone);
            }
        }
    }
    // The copies reach every kind of fault, and some are good enough to append.
    EXPECT_GT(refused, 400);
    EXPECT_GT(appended, 5);
    std::printf("%d damaged copies refused, %d appended\n", refused, appended);
}
