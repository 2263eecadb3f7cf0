// The Other group of every kind of field through cube files: a named group
// called "Other" beside the shown Other group, the Other caption of a cube
// that a file without a shown Other group is appended to, and groups whose
// captions coincide.
#include "engine/tvxCubeFile.h"

#include "CubeTestCubes.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// The kinds of field that carry groups: the base fields travel in their own
// blocks, so do saved parts; unsaved parts travel by value in the groups block.
struct TKind {
    const char *name;
    const char *field; // cube field name
    bool saved;        // for a part: written in a block of its own
    std::vector<Variant> values; // the value of each record, one a record
};

const std::vector<TKind> &kinds()
{
    const std::vector<Variant> numbers = {Variant(1), Variant(2), Variant(3), Variant(4)};
    static const std::vector<TKind> all = {
        {"text", "Ciudad", true, {Variant(QStringLiteral("Braga")), Variant(QStringLiteral("Faro")),
                                  Variant(QStringLiteral("Lisboa")), Variant(QStringLiteral("Porto"))}},
        {"numeric", "N", true, numbers},
        {"month part", "#Month_D", false, numbers},
        {"saved month part", "#Month_D", true, numbers},
        {"hour part", "#Hour_D", false, numbers},
        {"saved hour part", "#Hour_D", true, numbers},
    };
    return all;
}

TtvxCommonField *fieldOf(TtvxCube *ACube, const TKind &AKind)
{
    const QString name = QString::fromLatin1(AKind.field);
    if (TtvxCommonField *f = ACube->Fields()->ItemsAtName(name))
        return f;
    return ACube->Fields()->ItemsAtName(QStringLiteral("D"))->Fields()->ItemsAtName(name);
}

// Four records: Ciudad, N = 1..4 and D on the first of month N at N o'clock,
// D split into its month and hour; the kind's field can group.
std::unique_ptr<TestCube> fourCities(const TKind &AKind)
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("Ciudad"), ftString, 10);
    t->Data->AddField(QStringLiteral("N"), ftInteger);
    t->Data->AddField(QStringLiteral("D"), ftDateTime);
    const std::vector<Variant> &cities = kinds()[0].values;
    for (int n = 1; n <= 4; ++n)
        t->Data->AppendRecord({cities[size_t(n - 1)], Variant(n),
                               Variant::FromDateTime(EncodeDate(2024, n, 1) + EncodeTime(n, 0, 0, 0))});
    t->Source->SetDefaultDateSplitPaths({odt_Month});
    t->Source->SetDefaultTimeSplitPaths({ott_Hour});
    t->Open();
    TtvxCommonField *field = fieldOf(t->Cube.get(), AKind);
    if (AKind.saved) // parts are not saved unless asked to
        field->SetSaved(true);
    EXPECT_EQ(field->Saved(), AKind.saved);
    field->SetCanGroup(true);
    return t;
}

TtvxCommonGroupManager *groupsOf(TtvxCube *ACube, const TKind &AKind)
{
    return fieldOf(ACube, AKind)->GroupManager();
}

// The value position of record ARecord's value (0-based) in the kind's field.
int position(TtvxCube *ACube, const TKind &AKind, int ARecord)
{
    TtvxCommonField *f = fieldOf(ACube, AKind);
    const QString wanted = VarToStr(AKind.values[size_t(ARecord)]);
    for (int i = 0; i < f->UVCount(); ++i)
        if (VarToStr(f->GetValueAsVariantAtIndex(i)) == wanted)
            return i;
    return -1;
}

void group(TtvxCube *ACube, const TKind &AKind, int ARecord, const QString &AGroup)
{
    TtvxCommonGroupManager *g = groupsOf(ACube, AKind);
    g->AddUVInGroup(position(ACube, AKind, ARecord), g->CreateGroup(AGroup)->Index);
}

// The caption of the group of a record's value.
QString groupOf(TtvxCube *ACube, const TKind &AKind, int ARecord)
{
    TtvxCommonGroupManager *g = groupsOf(ACube, AKind);
    const int i = g->GroupOfUV(position(ACube, AKind, ARecord));
    return i < 0 ? QStringLiteral("-") : g->GetCaption(i);
}

QStringList captions(TtvxCommonGroupManager *AGroups)
{
    QStringList c;
    for (int i = 0; i < AGroups->GroupCount(); ++i)
        c << AGroups->GetCaption(i);
    return c;
}

std::unique_ptr<TtvxCube> reloaded(const QByteArray &ABytes)
{
    auto cube = std::make_unique<TtvxCube>();
    TBytesStream s(ABytes);
    cube->LoadFromStream(&s);
    return cube;
}

} // namespace

TEST(CubeFileOtherGroupTest, AGroupCalledOtherBesideTheShownOtherGroupSurvivesSaveAndReload)
{
    FixedClock clock;
    for (const TKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // The Other group shown and captioned "Resto"; then a group "Other"
        // holding the first value and a group "Norte" holding the last.
        auto t = fourCities(kind);
        TtvxCommonGroupManager *g = groupsOf(t->Cube.get(), kind);
        g->CreateOtherGroup();
        g->SetCaption(g->OtherGroupIndex(), QStringLiteral("Resto"));
        group(t->Cube.get(), kind, 0, QStringLiteral("Other"));
        group(t->Cube.get(), kind, 3, QStringLiteral("Norte"));
        const QStringList expected = {QStringLiteral("Other"), QStringLiteral("Norte"), QStringLiteral("Resto")};
        ASSERT_EQ(captions(g), expected);
        const QByteArray bytes = saved(t->Cube.get(), TCompressionLevel::clDefault);

        // Reopened; appended to a cube of the same records without groups, and
        // to one whose group "Other" holds the first value already.
        auto back = reloaded(bytes);
        ASSERT_TRUE(back->Active());
        auto plain = fourCities(kind);
        fieldOf(plain->Cube.get(), kind)->SetCanGroup(false);
        ASSERT_TRUE(appendBytes(plain->Cube.get(), bytes));
        auto grouped = fourCities(kind);
        group(grouped->Cube.get(), kind, 0, QStringLiteral("Other"));
        ASSERT_TRUE(appendBytes(grouped->Cube.get(), bytes));
        const std::pair<const char *, TtvxCube *> results[] = {
            {"reopened", back.get()}, {"appended", plain->Cube.get()}, {"appended to a group Other", grouped->Cube.get()}};
        for (const auto &[how, cube] : results) {
            SCOPED_TRACE(how);
            TtvxCommonGroupManager *r = groupsOf(cube, kind);
            EXPECT_EQ(captions(r), expected);
            EXPECT_TRUE(r->ExistsOther());
            EXPECT_EQ(r->OtherGroupIndex(), 2);
            EXPECT_EQ(r->OtherCaption(), QStringLiteral("Resto"));
            EXPECT_EQ(groupOf(cube, kind, 0), QStringLiteral("Other"));
            EXPECT_EQ(groupOf(cube, kind, 1), QStringLiteral("Resto"));
            EXPECT_EQ(groupOf(cube, kind, 2), QStringLiteral("Resto"));
            EXPECT_EQ(groupOf(cube, kind, 3), QStringLiteral("Norte"));
        }
        // Saved again, the reopened cube writes the same file.
        EXPECT_EQ(saved(back.get(), TCompressionLevel::clDefault), bytes);
    }
}

TEST(CubeFileOtherGroupTest, AnAppendKeepsTheCubesOtherCaption)
{
    FixedClock clock;
    for (const TKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // The file groups its first value and does not show its Other group.
        auto file = fourCities(kind);
        group(file->Cube.get(), kind, 0, QStringLiteral("G"));
        ASSERT_FALSE(groupsOf(file->Cube.get(), kind)->ExistsOther());
        const QByteArray bytes = saved(file->Cube.get(), TCompressionLevel::clNone);

        for (const bool shown : {true, false}) {
            SCOPED_TRACE(shown ? "Other group shown" : "Other group hidden");
            auto t = fourCities(kind);
            TtvxCommonGroupManager *g = groupsOf(t->Cube.get(), kind);
            group(t->Cube.get(), kind, 1, QStringLiteral("H"));
            g->CreateOtherGroup();
            g->SetCaption(g->OtherGroupIndex(), QStringLiteral("OtrosMeses"));
            if (!shown)
                g->DeleteGroup(g->OtherGroupIndex());
            ASSERT_TRUE(appendBytes(t->Cube.get(), bytes));
            g = groupsOf(t->Cube.get(), kind);
            EXPECT_EQ(g->OtherCaption(), QStringLiteral("OtrosMeses"));
            EXPECT_EQ(g->ExistsOther(), shown);
            EXPECT_EQ(captions(g), shown ? QStringList({QStringLiteral("H"), QStringLiteral("G"), QStringLiteral("OtrosMeses")})
                                         : QStringList({QStringLiteral("H"), QStringLiteral("G")}));
            EXPECT_EQ(groupOf(t->Cube.get(), kind, 0), QStringLiteral("G"));
            EXPECT_EQ(groupOf(t->Cube.get(), kind, 1), QStringLiteral("H"));
            EXPECT_EQ(groupOf(t->Cube.get(), kind, 2), shown ? QStringLiteral("OtrosMeses") : QStringLiteral("-"));
        }
    }
}

namespace {

// Where the groups of a field stand: their captions in order, the Other
// group's position and, for each record's value, the position of its group.
struct TGroupsState {
    QStringList Captions;
    int Other;
    std::vector<int> OfRecord;
    bool operator==(const TGroupsState &) const = default;
};

std::ostream &operator<<(std::ostream &AOut, const TGroupsState &AState)
{
    AOut << AState.Captions.join(QLatin1Char('|')).toStdString() << ", Other " << AState.Other << ", records";
    for (const int g : AState.OfRecord)
        AOut << ' ' << g;
    return AOut;
}

TGroupsState groupsState(TtvxCube *ACube, const TKind &AKind)
{
    TtvxCommonGroupManager *g = groupsOf(ACube, AKind);
    TGroupsState s{captions(g), g->OtherGroupIndex(), {}};
    for (int r = 0; r < 4; ++r)
        s.OfRecord.push_back(g->GroupOfUV(position(ACube, AKind, r)));
    return s;
}

} // namespace

// Groups whose captions coincide come back from a file as they were saved,
// each of its own, whatever the kind of field: the Other group captioned like
// a named group, two groups renamed to one caption, and the Other group shown
// beside a group called "Other". Appended, the file's groups join the cube's
// one by one, namesakes included.
TEST(CubeFileOtherGroupTest, GroupsWhoseCaptionsCoincideComeBackAsSaved)
{
    FixedClock clock;
    const QString norte = QStringLiteral("Norte"), other = QStringLiteral("Other");
    const struct {
        const char *name;
        std::function<void(TtvxCube *, const TKind &)> make;
        TGroupsState expected;
    } cases[] = {
        {"the Other group captioned like a named group",
         [&](TtvxCube *c, const TKind &k) {
             group(c, k, 3, norte);
             TtvxCommonGroupManager *g = groupsOf(c, k);
             g->CreateOtherGroup();
             g->SetCaption(g->OtherGroupIndex(), norte);
         },
         {{norte, norte}, 1, {1, 1, 1, 0}}},
        {"two groups renamed to one caption",
         [&](TtvxCube *c, const TKind &k) {
             group(c, k, 3, norte);
             group(c, k, 1, QStringLiteral("Sur"));
             groupsOf(c, k)->SetCaption(1, norte);
         },
         {{norte, norte}, -1, {-1, 1, -1, 0}}},
        {"the Other group shown beside a group called Other",
         [&](TtvxCube *c, const TKind &k) {
             group(c, k, 0, other);
             groupsOf(c, k)->CreateOtherGroup();
         },
         {{other, other}, 1, {0, 1, 1, 1}}},
    };
    for (const TKind &kind : kinds()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            auto t = fourCities(kind);
            c.make(t->Cube.get(), kind);
            ASSERT_EQ(groupsState(t->Cube.get(), kind), c.expected);
            for (const TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clMax}) {
                const QByteArray bytes = saved(t->Cube.get(), level);
                auto back = reloaded(bytes);
                ASSERT_TRUE(back->Active());
                EXPECT_EQ(groupsState(back.get(), kind), c.expected);
                EXPECT_EQ(groupsOf(back.get(), kind)->OtherCaption(), groupsOf(t->Cube.get(), kind)->OtherCaption());
                EXPECT_TRUE(saved(back.get(), level) == bytes) << "saved again, the reloaded cube writes other bytes";
            }
            // Appended to a cube of the same records without groups, and to the cube itself.
            const QByteArray bytes = saved(t->Cube.get(), TCompressionLevel::clNone);
            auto plain = fourCities(kind);
            ASSERT_TRUE(appendBytes(plain->Cube.get(), bytes));
            EXPECT_EQ(groupsState(plain->Cube.get(), kind), c.expected);
            ASSERT_TRUE(appendBytes(t->Cube.get(), bytes));
            EXPECT_EQ(groupsState(t->Cube.get(), kind), c.expected);
        }
    }
}
