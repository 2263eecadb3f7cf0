/*
 * Derives date parts (year, month, week and so on) and time parts (hour, minute and so on) from a
 * field's unique values, and keeps them and the attribute values in step with that field's value
 * list. Free functions decode a day number or a millisecond count into parts, with per-thread
 * caches so that a run of equal days is decoded once. TtvxStandardPathsManager owns the part
 * fields of one kind, indexed by path number; it computes their values for each entry and saves or
 * loads their groups as XML. TtvxSplitManager holds an optional date manager, an optional time
 * manager and an attributes manager, and passes every insert, delete, reorder and rebuild of the
 * master list on to them.
 */
#include "engine/tvxSplitPaths.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "engine/tvxUniqueValue.h"
#include "engine/tvxXml.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/SqlTimeStamp.h"

#include <cmath>
#include <cstring>

// --- decoding ---

namespace {
// Gregorian leap rule: 2000 and 2024 are leap years, 1900 is not.
bool leap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Day number of day-of-year doy in year y, counted so that 1 January of year 1 is day 1: the days
// of all earlier years, with their leap days, plus doy. Example: dayNumber(2, 1) = 365 + 0 + 1 =
// 366.
qint64 dayNumber(qint64 y, int doy)
{
    const qint64 p = y - 1;
    return p * 365 + p / 4 - p / 100 + p / 400 + doy;
}

int isoWeeksInYear(qint64 y)
{
    const qint64 jan1 = dayNumber(y, 1);
    // Same numbering as the ISO day of week in tvxDecodeDateParts: day 1 gives 1, so day 1 is
    // taken as a Monday.
    const int dow = int((jan1 - 1) % 7) + 1; // Monday = 1
    // ISO rule: a year has 53 weeks when 1 January is a Thursday, or a Wednesday in a leap year;
    // otherwise it has 52.
    return dow == 4 || (leap(y) && dow == 3) ? 53 : 52;
}
} // namespace

// Splits day number N (day 1 = 1 January of year 1) into calendar parts. N of zero or less returns
// the default-constructed parts untouched. Week is only computed when AWithWeek is set.
TtvxDateParts tvxDecodeDateParts(qint64 N, bool ADayOfWeekISO, bool AWeekNumberISO, bool AWithWeek)
{
    TtvxDateParts r;
    if (N <= 0)
        return r;
    qint64 n = N - 1;
    qint64 y = 1;
    // Peel off whole 400-year cycles of 146097 days, then 100-year cycles of 36524 days, 4-year
    // cycles of 1461 days and single years of 365 days.
    y += (n / 146097) * 400;
    n %= 146097;
    qint64 c = n / 36524;
    // On the last day of a 400-year cycle the division gives 4. Example: n = 146096 would count
    // four centuries; clamping to 3 leaves n = 36524, which then ends as day 366 of the cycle's
    // leap year 400.
    if (c == 4)
        c = 3;
    y += c * 100;
    n -= c * 36524;
    y += (n / 1461) * 4;
    n %= 1461;
    qint64 yy = n / 365;
    // Same clamp for the last day of a 4-year cycle: n = 1460 gives yy = 4, clamped to 3, leaving
    // n = 365, which is day 366 of the leap year.
    if (yy == 4)
        yy = 3;
    y += yy;
    n -= yy * 365;
    r.Year = int(y);
    // n is now the zero-based offset within year y. Example: N = 366 gives n = 365, yy = 1, so
    // Year = 2 and DayOfYear = 1.
    r.DayOfYear = int(n) + 1;
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int d = int(n);
    int m = 0;
    // Walks the month lengths until the offset fits. Example: offset 59 in a common year passes
    // January (31) and February (28) and stops in March with d = 0, which is 1 March.
    for (; m < 12; ++m) {
        const int l = len[m] + (m == 1 && leap(y) ? 1 : 0);
        if (d < l)
            break;
        d -= l;
    }
    r.Month = m + 1;
    r.Day = d + 1;
    r.Quarter = (r.Month - 1) / 3 + 1;
    // ISO numbering makes Monday 1 (day 1 → 1). The other numbering makes Sunday 1, so day 1 gives
    // 2 (Monday).
    r.DayOfWeek = ADayOfWeekISO ? int((N - 1) % 7) + 1 : int(N % 7) + 1;
    if (AWithWeek) {
        int W;
        qint64 wy = y;
        if (AWeekNumberISO) {
            const int isoDow = int((N - 1) % 7) + 1;
            // ISO week from day of year and weekday. Example: 1 January on a Friday (isoDow 5)
            // gives (1 - 5 + 10) / 7 = 0, so the date belongs to the last week of the previous
            // year.
            W = (r.DayOfYear - isoDow + 10) / 7;
            if (W < 1) {
                wy = y - 1;
                W = isoWeeksInYear(wy);
            } else if (W > isoWeeksInYear(y)) {
                wy = y + 1;
                W = 1;
            }
        } else {
            // Day number of 31 December of the previous year, whose weekday (Sunday = 1) decides
            // whether the days of the first partial week count as week 1.
            const qint64 dec31 = N - r.DayOfYear;
            const int dw = int(dec31 % 7) + 1; // Sunday = 1
            const int mm = dw <= 4 ? r.DayOfYear + (dw - 1) : r.DayOfYear - (8 - dw);
            // Days at or before the start of the first counted week (mm <= 0) fall into week 1.
            // This branch never changes wy, so these weeks always get the +100 encoding below.
            W = mm > 0 ? (mm + 6) / 7 : 1;
        }
        // Encodes which year the week belongs to: 100 + W for the date's own year, a bare W for
        // the previous year, and 200 for week 1 of the next year. Example: ISO week 12 of the same
        // year is stored as 112; week 52 of the year before is stored as 52.
        r.Week = wy == y ? 100 + W : (wy < y ? W : 200);
    }
    return r;
}

// Picks one field of decoded parts by date-path type. Unknown types give 0.
qint16 tvxDatePartValue(const TtvxDateParts &AParts, TtvxDateType AType)
{
    switch (AType) {
    case odt_Year: return qint16(AParts.Year);
    case odt_Month: return qint16(AParts.Month);
    case odt_Day: return qint16(AParts.Day);
    case odt_DayOfWeek: return qint16(AParts.DayOfWeek);
    case odt_Quarter: return qint16(AParts.Quarter);
    case odt_WeekNumber: return qint16(AParts.Week);
    case odt_DayOfYear: return qint16(AParts.DayOfYear);
    default: return 0;
    }
}

// Splits t, milliseconds since midnight. Example: 45296789 gives hour 12, minute 34, second 56 and
// millisecond 789. Unknown types give -1, not 0 as for dates.
qint16 tvxTimePartValue(qint64 t, TtvxTimeType AType)
{
    switch (AType) {
    case ott_Hour: return qint16(t / 3600000);
    case ott_Minute: return qint16((t / 60000) % 60);
    case ott_Second: return qint16((t % 60000) / 1000);
    case ott_Millisecond: return qint16(t % 1000);
    default: return -1;
    }
}

namespace {
// The day number of a time stamp's date (0 for the all-zero date of the servers, which carries a
// time alone); false when the stamp is no valid one, as tvxStoredValueInRange decides. The many
// time stamps of one day come in a row in value order: the date is worked out once for them.
bool stampDay(const TSQLTimeStamp &AStamp, qint64 &ADay)
{
    // A time part beyond its range makes the whole stamp invalid, even when its date is valid.
    if (AStamp.Hour >= 24 || AStamp.Minute >= 60 || AStamp.Second >= 60 || AStamp.Fractions >= 1000)
        return false;
    // Handled before the cache, so the cache's zero-initialised entry is never matched by a real
    // date.
    if (AStamp.Year == 0 && AStamp.Month == 0 && AStamp.Day == 0) {
        ADay = 0;
        return true;
    }
    struct TLastDate {
        quint16 Year = 0, Month = 0, Day = 0;
        bool Valid = false;
        qint64 DayNumber = 0;
    };
    // thread_local gives each worker of AddAllPathValues its own last date, so parallel calls
    // neither share nor overwrite it.
    thread_local TLastDate last;
    if (AStamp.Year != last.Year || AStamp.Month != last.Month || AStamp.Day != last.Day) {
        TDateTime dt = 0;
        // An invalid date is cached too, with DayNumber 0, so repeated bad stamps of the same date
        // are rejected without encoding again.
        last = {AStamp.Year, AStamp.Month, AStamp.Day, TryEncodeDate(AStamp.Year, AStamp.Month, AStamp.Day, dt), 0};
        if (last.Valid)
            last.DayNumber = DateTimeToTimeStamp(dt).Date;
    }
    ADay = last.DayNumber;
    return last.Valid;
}

// Day number and milliseconds of a master value; false when the type has no
// date (or time), or the value lies outside the dates the parts can hold.
bool masterMoment(TtvxDataType AType, const void *AValue, qint64 &ADay, qint64 &AMs, TSQLTimeStamp *AStamp)
{
    // Time stamps are checked by stampDay alone and skip tvxStoredValueInRange. When AStamp is
    // given, the raw stamp is copied out for the time parts.
    if (AType == tvdt_TimeStamp) {
        TSQLTimeStamp s;
        std::memcpy(&s, AValue, sizeof s);
        if (!stampDay(s, ADay))
            return false;
        if (AStamp)
            *AStamp = s;
        // The first factor is widened to 64 bits so the sum is computed in 64-bit arithmetic.
        AMs = qint64(s.Hour) * 3600000 + s.Minute * 60000 + s.Second * 1000 + s.Fractions;
        return true;
    }
    if (!tvxStoredValueInRange(AType, AValue))
        return false;
    switch (AType) {
    case tvdt_DateTime: {
        double d;
        // The stored value is copied byte-wise into a double instead of being dereferenced through
        // a cast, which avoids alignment and aliasing trouble with the raw buffer.
        std::memcpy(&d, AValue, 8);
        const TTimeStamp ts = DateTimeToTimeStamp(d);
        ADay = ts.Date;
        AMs = ts.Time;
        return true;
    }
    case tvdt_Date: {
        qint32 v;
        std::memcpy(&v, AValue, 4);
        // Date values are already stored as a 32-bit day number with no time.
        ADay = v;
        AMs = 0;
        return true;
    }
    case tvdt_Time: {
        qint32 v;
        std::memcpy(&v, AValue, 4);
        // Time values carry no date: day 0, which tvxDecodeDateParts turns into default parts.
        ADay = 0;
        AMs = v;
        return true;
    }
    default: return false;
    }
}

// tvxDecodeDateParts, worked out once for the values of one day that come in a row.
TtvxDateParts datePartsOf(qint64 ADay, bool ADayOfWeekISO, bool AWeekNumberISO, bool AWithWeek)
{
    // The cache key is the day plus all three flags, because any of them changes the result. The
    // starting Day of -1 cannot match a real day, so the first call always decodes.
    struct TLastParts {
        qint64 Day = -1;
        bool DayOfWeekISO = false, WeekNumberISO = false, WithWeek = false;
        TtvxDateParts Parts;
    };
    thread_local TLastParts last;
    if (ADay != last.Day || ADayOfWeekISO != last.DayOfWeekISO || AWeekNumberISO != last.WeekNumberISO
        || AWithWeek != last.WithWeek)
        last = {ADay, ADayOfWeekISO, AWeekNumberISO, AWithWeek,
                tvxDecodeDateParts(ADay, ADayOfWeekISO, AWeekNumberISO, AWithWeek)};
    return last.Parts;
}
} // namespace

// --- path dictionaries ---

TtvxStandardPathUniqueValues::TtvxStandardPathUniqueValues(TtvxCommonStdPathField *AtvField) : FtvField(AtvField)
{
    // The processor is chosen by the field's dynamic type. For a field that is neither a date nor
    // a time path field, FDataTypeProcessor stays null and any group manager built from it gets
    // null.
    if (auto *d = dynamic_cast<TtvxCommonDatePathField *>(AtvField))
        FDataTypeProcessor = std::make_unique<TtvxCommonDatePathDTP>(AtvField, d->DateType());
    else if (auto *t = dynamic_cast<TtvxCommonTimePathField *>(AtvField))
        FDataTypeProcessor = std::make_unique<TtvxCommonTimePathDTP>(AtvField, t->TimeType());
}

TtvxStandardPathUniqueValues::~TtvxStandardPathUniqueValues() = default;

TtvxCommonGroupManager *TtvxStandardPathUniqueValues::GroupManager() const
{
    // Asking for the group manager while grouping is off is an engine error instead of a null
    // return.
    if (!FWithGroup)
        RaiseEngineError(2);
    return FGroupManager.get();
}

void TtvxStandardPathUniqueValues::SetWithGroup(bool Value)
{
    // Setting the same value again keeps the existing manager and its groups. Turning grouping off
    // destroys the manager and every group in it.
    if (Value == FWithGroup)
        return;
    FWithGroup = Value;
    if (Value)
        FGroupManager = std::make_unique<TtvxPathGroupManager>(
            FtvField->MasterField() ? FtvField->MasterField()->UniqueValues() : nullptr, FDataTypeProcessor.get());
    else
        FGroupManager.reset();
}

bool TtvxStandardPathUniqueValues::GetUVInGroup(int AUVIndex) const
{
    // The FWithGroup test comes first, so the manager is only touched while it exists. A negative
    // group index means not grouped.
    return FWithGroup && FGroupManager->GroupOfUV(AUVIndex) >= 0;
}

int TtvxStandardPathUniqueValues::GetGroupIndexOfUV(int AUVIndex) const
{
    return FWithGroup ? FGroupManager->GroupOfUV(AUVIndex) : -1;
}

// --- paths managers ---

TtvxStandardPathsManager::TtvxStandardPathsManager(TtvxBaseUniqueValues *AUniqueValues, int APathsCount, bool ADate)
    : FUniqueValues(AUniqueValues), FPathFields(size_t(APathsCount), nullptr), FDate(ADate)
{
}

// FPathFields is indexed by path number, with slot 0 unused. CreatePath returns -1 for path 0, an
// out-of-range path or a path that already exists. Otherwise it adds a Word field to the master's
// field list and returns that field's index in the list.
int TtvxStandardPathsManager::CreatePath(int APath)
{
    if (APath <= 0 || APath >= PathsCount() || FPathFields[size_t(APath)])
        return -1;
    auto *master = static_cast<TtvxCommonUVField *>(FUniqueValues->tvField());
    TtvxFieldProperties p;
    const QString prefix = QString::fromLatin1(FDate ? tvxDatePathPrefixes[APath] : tvxTimePathPrefixes[APath]);
    const QString key = QString::fromLatin1(FDate ? tvxDatePathCaptionKeys[APath] : tvxTimePathCaptionKeys[APath]);
    // The new field's name and caption are the master's, prefixed with the path's prefix and its
    // localized caption resource.
    p.CubeFieldName = prefix + master->CubeFieldName();
    p.CubeFieldDisplayLabel = GetResources()->Get(key) + master->CubeFieldDisplayLabel();
    p.DataType = tvdt_Word;
    // Case sensitivity, null caption and the unsaved flag follow the master's unique values, so
    // the part field compares and shows nulls the same way.
    p.CaseSensitive = !FUniqueValues->IgnoreCase();
    p.NullStr = FUniqueValues->NullCaption();
    p.Saved = false;
    TtvxAttributeFields *list = master->Fields();
    const int index = FDate ? list->AddDatePathField(p, TtvxDateType(APath)) : list->AddTimePathField(p, TtvxTimeType(APath));
    FPathFields[size_t(APath)] = static_cast<TtvxCommonStdPathField *>(list->Items(index));
    ++FCount;
    return index;
}

void TtvxStandardPathsManager::DeletePath(int APath)
{
    if (APath <= 0 || APath >= PathsCount() || !FPathFields[size_t(APath)])
        return;
    // The slot is cleared before the field is deleted, so it never holds a pointer to a deleted
    // field.
    --FCount;
    TtvxCommonStdPathField *f = FPathFields[size_t(APath)];
    FPathFields[size_t(APath)] = nullptr;
    static_cast<TtvxCommonUVField *>(FUniqueValues->tvField())->Fields()->DeleteField(f);
}

// Bit p of APaths selects path p; bit 0 is ignored. Example: APaths = 0b110 creates paths 1 and 2
// (unless they exist) and deletes every other path.
void TtvxStandardPathsManager::ApplyPaths(quint64 APaths)
{
    for (int p = 1; p < PathsCount(); ++p)
        if (APaths & (quint64(1) << p))
            CreatePath(p);
        else
            DeletePath(p);
}

// Registers a field that already exists in the master's list, without creating one. Out-of-range
// paths and occupied slots are ignored, and FCount is unchanged.
void TtvxStandardPathsManager::AttachPathField(TtvxCommonStdPathField *AField, int APath)
{
    if (APath > 0 && APath < PathsCount() && !FPathFields[size_t(APath)]) {
        FPathFields[size_t(APath)] = AField;
        ++FCount;
    }
}

QString TtvxStandardPathsManager::GetCaptionAtIndex(int APath, int AIndex) const
{
    // There is no range or null check: the path must exist.
    TtvxCommonStdPathDTP *p = FPathFields[size_t(APath)]->PathProcessor();
    return p->GetCaption(p->GetValueAtIndex(AIndex));
}

QString TtvxStandardPathsManager::GetCaptionAtValue(int APath, qint16 AValue) const
{
    return FPathFields[size_t(APath)]->PathProcessor()->GetCaption(AValue);
}

void TtvxStandardPathsManager::FinishPaths(bool AOnlyNotSaved)
{
    // Builds the unique-value arrays of each existing part field; with AOnlyNotSaved, only of
    // fields not marked saved.
    for (TtvxCommonStdPathField *f : FPathFields)
        if (f && (!AOnlyNotSaved || !f->Saved()))
            f->PathProcessor()->CreatePathUVsArray();
}

void TtvxStandardPathsManager::ClearGroups()
{
    for (TtvxCommonStdPathField *f : FPathFields)
        if (f)
            f->StdPathUniqueValues()->SetWithGroup(false);
}

// Writes the numbers of the chosen existing paths into ASelected, in ascending order, and returns
// how many. AParts = 0 means every path. Example: AParts = 0b1010 selects paths 1 and 3 when both
// exist. ASelected must have room for every path number (callers pass kMaxPaths).
int TtvxStandardPathsManager::SelectedParts(bool AOnlyNotSaved, quint64 AParts, int *ASelected) const
{
    int n = 0;
    for (int p = 1; p < PathsCount(); ++p) {
        TtvxCommonStdPathField *f = FPathFields[size_t(p)];
        if (f && !(AOnlyNotSaved && f->Saved()) && (AParts == 0 || (AParts & (quint64(1) << p))))
            ASelected[n++] = p;
    }
    return n;
}

void TtvxStandardPathsManager::PartValuesOf(PtvxCommonUV AUValue, const int *AParts, int ACount, qint16 *AValues) const
{
    qint64 day = 0, ms = 0;
    TSQLTimeStamp stamp{};
    // Null entries and values that fail masterMoment get 0 for every date part and -1 for every
    // time part.
    const bool isNull = AUValue == FUniqueValues->NullValue();
    const TtvxDataType type = FUniqueValues->DataType();
    const bool ok = !isNull && masterMoment(type, FUniqueValues->DataTypeProcessor()->ValueOf(AUValue), day, ms, &stamp);
    if (FDate) {
        TtvxDateParts parts;
        if (ok) {
            TtvxCube *cube = FUniqueValues->Cube();
            // The week is only decoded when a week-number path exists, which saves the ISO week
            // work otherwise.
            const bool withWeek = FPathFields[odt_WeekNumber] != nullptr;
            // Without a cube, ISO numbering is used for both the day of week and the week number.
            parts = datePartsOf(day, cube ? cube->DayOfWeekISO8601() : true, cube ? cube->WeekNumberISO8601() : true,
                                withWeek);
        }
        for (int i = 0; i < ACount; ++i)
            AValues[i] = ok ? tvxDatePartValue(parts, TtvxDateType(AParts[i])) : qint16(0);
        return;
    }
    for (int i = 0; i < ACount; ++i) {
        qint16 v = -1;
        if (ok) {
            if (type == tvdt_TimeStamp) {
                // Time parts of a stamp are read from its raw fields, indexed by time-path number:
                // path 1 gives hours, path 4 gives fractions. Slot 0 is unused, as in FPathFields.
                const quint16 f[] = {0, stamp.Hour, stamp.Minute, stamp.Second, quint16(stamp.Fractions)};
                v = qint16(f[AParts[i]]);
            } else
                v = tvxTimePartValue(ms, TtvxTimeType(AParts[i]));
        }
        AValues[i] = v;
    }
}

// The part values of one entry are computed once and then stored into each selected part's
// processor at APosition. AInsert chooses between opening a new slot and writing into an existing
// one.
void TtvxStandardPathsManager::AddPathValues(PtvxCommonUV AUValue, int APosition, bool AOnlyNotSaved, bool AInsert,
                                             quint64 AParts)
{
    int selected[kMaxPaths];
    const int n = SelectedParts(AOnlyNotSaved, AParts, selected);
    if (n == 0)
        return;
    qint16 values[kMaxPaths];
    PartValuesOf(AUValue, selected, n, values);
    for (int i = 0; i < n; ++i) {
        TtvxCommonStdPathDTP *proc = FPathFields[size_t(selected[i])]->PathProcessor();
        if (AInsert)
            proc->InsertPathValue(values[i], APosition);
        else
            proc->AddPathValue(values[i], APosition);
    }
}

// Fills every existing part for the first ACount entries on several threads. Storage is reserved
// for all entries first; each block then writes only its own positions.
void TtvxStandardPathsManager::AddAllPathValues(int ACount)
{
    int selected[kMaxPaths];
    const int n = SelectedParts(false, 0, selected);
    if (n == 0 || ACount <= 0)
        return;
    TtvxCommonStdPathDTP *procs[kMaxPaths];
    for (int i = 0; i < n; ++i) {
        procs[i] = FPathFields[size_t(selected[i])]->PathProcessor();
        procs[i]->ReservePathValues(ACount);
    }
    const PtvxCommonUV *entries = FUniqueValues->List().data();
    // The entries lie in the order they were read, not in this one: each is
    // asked for well before it is worked on, so that the reads overlap.
    constexpr int kAhead = 16, kChunk = 2048;
    RunInBlocks(ACount, 32768, [&](long long AFrom, long long ATo) {
        // Each block owns a buffer laid out part by part: values[p * kChunk + i] holds part p of
        // the i-th entry in the chunk, so each part gets one contiguous run for StorePathValues.
        std::vector<qint16> values(size_t(kChunk) * size_t(n));
        for (long long from = AFrom; from < ATo; from += kChunk) {
            // The last chunk of a block may be short. Example: a block of 5000 entries runs chunks
            // starting at 0, 2048 and 4096, the last with count 904.
            const int count = int(std::min<long long>(kChunk, ATo - from));
            qint16 parts[kMaxPaths];
            for (int i = 0; i < count; ++i) {
                const long long at = from + i;
                // Prefetching stops kAhead entries before the end, so entries past ACount are
                // never read.
                if (at + kAhead < ACount)
                    __builtin_prefetch(entries[at + kAhead]);
                PartValuesOf(entries[at], selected, n, parts);
                for (int p = 0; p < n; ++p)
                    values[size_t(p) * kChunk + size_t(i)] = parts[p];
            }
            for (int p = 0; p < n; ++p)
                procs[p]->StorePathValues(int(from), &values[size_t(p) * kChunk], count);
        }
    });
}

void TtvxStandardPathsManager::SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields) const
{
    TtvxXMLItem *paths = AItem->Add(FDate ? QStringLiteral("DatePaths") : QStringLiteral("TimePaths"));
    for (int p = 1; p < PathsCount(); ++p) {
        TtvxCommonStdPathField *f = FPathFields[size_t(p)];
        // A field is written only if it has values, can be grouped and has at least one group.
        // With AOnlyForNotSavedFields, saved fields are skipped too.
        if (!f || (AOnlyForNotSavedFields && f->Saved()) || f->PathProcessor()->CountUV() == 0 || !f->CanGroup() ||
            f->GroupManager()->GroupCount() == 0)
            continue;
        TtvxXMLItem *item = paths->Add(QStringLiteral("field"));
        item->SetProp(QStringLiteral("name"), f->CubeFieldName());
        if (FDate)
            item->SetProp(QStringLiteral("DateType"), tvxDateTypeIdent(TtvxDateType(p)));
        else
            item->SetProp(QStringLiteral("TimeType"), tvxTimeTypeIdent(TtvxTimeType(p)));
        f->GroupManager()->SaveGroupsToXML(item);
    }
    // When no field qualified, the empty DatePaths or TimePaths element is deleted instead of
    // being kept.
    if (paths->Count() == 0)
        delete paths;
}

void TtvxStandardPathsManager::LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending)
{
    // Items are matched to paths by their DateType or TimeType identifier; the name property is
    // not read here.
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *item = AItem->Items(i);
        int p = -1;
        if (FDate) {
            TtvxDateType t;
            if (tvxDateTypeFromIdent(item->GetProp(QStringLiteral("DateType")), t))
                p = t;
        } else {
            TtvxTimeType t;
            if (tvxTimeTypeFromIdent(item->GetProp(QStringLiteral("TimeType")), t))
                p = t;
        }
        // Items whose identifier does not parse, or whose path does not exist, are skipped.
        if (p <= 0 || !FPathFields[size_t(p)])
            continue;
        // Grouping is switched on first, because GroupManager raises an error while it is off.
        FPathFields[size_t(p)]->StdPathUniqueValues()->SetWithGroup(true);
        FPathFields[size_t(p)]->GroupManager()->LoadGroupsFromXML(item, AAppending);
    }
}

TtvxCommonDatePathField *TtvxDatePathsManager::GetDatePathField(TtvxDateType ADatePath) const
{
    // The path field is stored as the common type and cast back to the date kind; the result is
    // null when the path does not exist.
    return static_cast<TtvxCommonDatePathField *>(PathField(ADatePath));
}

TtvxCommonTimePathField *TtvxTimePathsManager::GetTimePathField(TtvxTimeType ATimePath) const
{
    return static_cast<TtvxCommonTimePathField *>(PathField(ATimePath));
}

// --- split manager ---

TtvxSplitManager::TtvxSplitManager(TtvxBaseUniqueValues *AUniqueValues) : FUniqueValues(AUniqueValues)
{
    // Which splits are possible is fixed here from the data type; the setters check it.
    const TtvxDataType t = AUniqueValues->DataType();
    FCanUseDateSplit = CanSplitByDate(t);
    FCanUseTimeSplit = CanSplitByTime(t);
    // The attributes manager always exists, so the methods below use it without a null check,
    // unlike the two paths managers.
    FAttributesManager = std::make_unique<TtvxAttributesManager>(AUniqueValues);
}

TtvxSplitManager::~TtvxSplitManager() = default;

void TtvxSplitManager::SetUseDateSplit(bool Value)
{
    // Setting the same value does nothing, so an active manager and its part fields are not
    // rebuilt.
    if (Value == FUseDateSplit)
        return;
    // Enabling a split the data type cannot take raises an error, with the type name and the split
    // kind as arguments, and leaves the state unchanged.
    if (Value && !FCanUseDateSplit)
        RaiseEngineError(12, {tvxDataTypeName(FUniqueValues->DataType()), QStringLiteral("Date")});
    FUseDateSplit = Value;
    // Disabling destroys the manager together with its path bookkeeping.
    if (Value)
        FDatePathsManager = std::make_unique<TtvxDatePathsManager>(FUniqueValues);
    else
        FDatePathsManager.reset();
}

void TtvxSplitManager::SetUseTimeSplit(bool Value)
{
    if (Value == FUseTimeSplit)
        return;
    if (Value && !FCanUseTimeSplit)
        RaiseEngineError(12, {tvxDataTypeName(FUniqueValues->DataType()), QStringLiteral("Time")});
    FUseTimeSplit = Value;
    if (Value)
        FTimePathsManager = std::make_unique<TtvxTimePathsManager>(FUniqueValues);
    else
        FTimePathsManager.reset();
}

TtvxDatePathsManager *TtvxSplitManager::DatePathsManager() const
{
    // Asking for the manager while the date split is off is an error, not a null return.
    if (!FUseDateSplit)
        RaiseEngineError(6);
    return FDatePathsManager.get();
}

TtvxTimePathsManager *TtvxSplitManager::TimePathsManager() const
{
    // As for the date manager: an error while the time split is off.
    if (!FUseTimeSplit)
        RaiseEngineError(7);
    return FTimePathsManager.get();
}

int TtvxSplitManager::AttributesCount() const
{
    return FAttributesManager->AttributesCount();
}

QString TtvxSplitManager::GetAttributeDisplayValue(int AUVIndex, int AAttributeIndex) const
{
    // An attribute whose map has no entry for this unique value shows as an empty string.
    PtvxCommonUV e = FAttributesManager->MapEntry(AAttributeIndex, AUVIndex);
    return e ? FAttributesManager->GetAttribute(AAttributeIndex)->DataTypeProcessor()->GetCaption(e) : QString();
}

void TtvxSplitManager::ValueAddedWhileLoading(PtvxCommonUV AUValue, int APosition)
{
    // While loading, only attribute slots follow the new value; paths are not updated here.
    if (FAttributesManager->AttributesCount() > 0)
        FAttributesManager->AddLoadingValue(AUValue, APosition);
}

void TtvxSplitManager::ValueInserted(PtvxCommonUV AUValue, int APosition)
{
    // The entry must already carry its new index, because FollowInserted stores path values at
    // e->Index.
    Q_ASSERT(AUValue->Index == APosition);
    std::vector<PtvxCommonUV> attributes;
    if (FAttributesManager->AttributesCount() > 0) {
        FAttributesManager->InsertSlot(APosition);
        // The new value's attribute entries are collected after its slot exists and are written
        // into the maps by FollowInserted.
        FAttributesManager->NewValueAttributes(AUValue, attributes);
    }
    FollowInserted([APosition](TtvxCommonStdPathDTP *APart) { APart->InsertValue(APosition); }, {AUValue},
                   attributes);
}

// ANewToOld maps the new positions to the old ones for a batch insert over AOldCount old values.
// AAttributeEntries holds, for each entry, one entry per attribute.
void TtvxSplitManager::ValuesInserted(const std::vector<int> &ANewToOld, int AOldCount,
                                      const std::vector<PtvxCommonUV> &AEntries,
                                      const std::vector<PtvxCommonUV> &AAttributeEntries)
{
    if (FAttributesManager->AttributesCount() > 0)
        FAttributesManager->InsertSlots(ANewToOld, AOldCount);
    FollowInserted([&](TtvxCommonStdPathDTP *APart) { APart->InsertValues(ANewToOld, AOldCount); }, AEntries,
                   AAttributeEntries);
}

void TtvxSplitManager::FollowInserted(const std::function<void(TtvxCommonStdPathDTP *)> &AMakeRoom,
                                      const std::vector<PtvxCommonUV> &AEntries,
                                      const std::vector<PtvxCommonUV> &AAttributeEntries)
{
    // For each active paths manager, every part first opens room at the new positions; then each
    // entry's part values are inserted at its own index.
    for (TtvxStandardPathsManager *m : {static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()),
                                        static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get())}) {
        if (!m)
            continue;
        for (int p = 1; p < m->PathsCount(); ++p)
            if (m->PathField(p))
                AMakeRoom(m->PathField(p)->PathProcessor());
        for (PtvxCommonUV e : AEntries)
            m->AddPathValues(e, e->Index, false, true);
    }
    const size_t attributes = size_t(FAttributesManager->AttributesCount());
    // AAttributeEntries is laid out entry by entry. Example: with 3 attributes, entry 1's
    // attribute 2 is at 1 * 3 + 2 = 5. With no attributes the vector is never read.
    for (size_t i = 0; attributes > 0 && i < AEntries.size(); ++i)
        for (size_t k = 0; k < attributes; ++k)
            FAttributesManager->SetMapEntry(int(k), AEntries[i]->Index, AAttributeEntries[i * attributes + k]);
}

void TtvxSplitManager::ValueDeleted(int APosition)
{
    // Every existing part of both managers drops its value at APosition, then the attribute maps
    // drop theirs.
    for (TtvxStandardPathsManager *m : {static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()),
                                        static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get())})
        if (m)
            for (int p = 1; p < m->PathsCount(); ++p)
                if (m->PathField(p))
                    m->PathField(p)->PathProcessor()->DeleteValue(APosition);
    if (FAttributesManager->AttributesCount() > 0)
        FAttributesManager->DeleteSlot(APosition);
}

void TtvxSplitManager::ValuesDeleted(const std::vector<int> &ANewToOld, int AOldCount)
{
    for (TtvxCommonStdPathDTP *p : PartProcessors())
        p->DeleteValues(ANewToOld, AOldCount);
    if (FAttributesManager->AttributesCount() > 0)
        FAttributesManager->DeleteSlots(ANewToOld, AOldCount);
}

// The order is fixed: date paths by number, then time paths by number. DistinctPartValues and
// RestoreDistinctPartValues pair entries by this order.
std::vector<TtvxCommonStdPathDTP *> TtvxSplitManager::PartProcessors() const
{
    std::vector<TtvxCommonStdPathDTP *> parts;
    for (TtvxStandardPathsManager *m : {static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()),
                                        static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get())})
        if (m)
            for (int p = 1; p < m->PathsCount(); ++p)
                if (m->PathField(p))
                    parts.push_back(m->PathField(p)->PathProcessor());
    return parts;
}

std::vector<TtvxDistinctPartValues> TtvxSplitManager::DistinctPartValues() const
{
    std::vector<TtvxDistinctPartValues> values;
    for (const TtvxCommonStdPathDTP *p : PartProcessors())
        values.push_back(p->DistinctValues());
    return values;
}

void TtvxSplitManager::RestoreDistinctPartValues(const std::vector<TtvxDistinctPartValues> &AValues)
{
    const std::vector<TtvxCommonStdPathDTP *> parts = PartProcessors();
    Q_ASSERT(parts.size() == AValues.size());
    // The pairing is by position, so the set of existing parts must be the same as when the values
    // were taken. On a size mismatch only the common prefix is restored.
    for (size_t i = 0; i < parts.size() && i < AValues.size(); ++i)
        parts[i]->RestoreDistinctValues(AValues[i]);
}

void TtvxSplitManager::CapacityChanged(bool AClear, bool AOnlyNotSaved)
{
    for (TtvxStandardPathsManager *m : {static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()),
                                        static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get())})
        if (m)
            for (int p = 1; p < m->PathsCount(); ++p)
                if (TtvxCommonStdPathField *f = m->PathField(p); f && !(AOnlyNotSaved && f->Saved()))
                    f->PathProcessor()->SetCapacity(AClear);
    // AClear is passed through to each part and to the attribute maps. Saved fields are left alone
    // when AOnlyNotSaved is set.
    if (FAttributesManager->AttributesCount() > 0)
        FAttributesManager->ResizeMaps(AClear, AOnlyNotSaved);
}

void TtvxSplitManager::Recapacity(bool AOnlyNotSaved)
{
    for (TtvxStandardPathsManager *m : {static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()),
                                        static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get())})
        if (m)
            for (int p = 1; p < m->PathsCount(); ++p)
                if (TtvxCommonStdPathField *f = m->PathField(p); f && !(AOnlyNotSaved && f->Saved()))
                    f->PathProcessor()->Recapacity();
    // Attributes are recapacitated even when there are none, unlike in CapacityChanged.
    FAttributesManager->RecapacityAttributes(AOnlyNotSaved);
}

void TtvxSplitManager::Reordered(const std::vector<int> &AOrder, bool AOnlyMasterFilled)
{
    if (FAttributesManager->AttributesCount() > 0)
        FAttributesManager->Reorder(AOrder, AOnlyMasterFilled);
    // The sort by value that ends a load comes before the part values are
    // worked out; an order by an attribute moves the values of every part.
    if (!AOnlyMasterFilled)
        for (TtvxCommonStdPathDTP *p : PartProcessors())
            p->ReorderValues(AOrder);
}

void TtvxSplitManager::FirstSortDone()
{
    FAttributesManager->SortMasterFilled();
}

void TtvxSplitManager::IndexesRenumbered()
{
    FAttributesManager->SetIndexMasterFilled();
}

void TtvxSplitManager::ClearGroups()
{
    // Grouping is turned off in every part field of both managers and in all attributes.
    if (FDatePathsManager)
        FDatePathsManager->ClearGroups();
    if (FTimePathsManager)
        FTimePathsManager->ClearGroups();
    FAttributesManager->ClearGroups();
}

void TtvxSplitManager::CheckNotLoading() const
{
    if (FUniqueValues->Loading())
        RaiseEngineError(11);
}

void TtvxSplitManager::ComputeSplitValues(PtvxCommonUV AUValue, int APosition, bool AAfterAll, bool AOnlyNotSaved)
{
    // With AAfterAll, only the late attribute pass runs; part values belong to the first pass
    // alone.
    if (!AAfterAll) {
        if (FDatePathsManager)
            FDatePathsManager->AddPathValues(AUValue, APosition, AOnlyNotSaved, false);
        if (FTimePathsManager)
            FTimePathsManager->AddPathValues(AUValue, APosition, AOnlyNotSaved, false);
    }
    FAttributesManager->ComputeAttributeValues(AUValue, APosition, AAfterAll, AOnlyNotSaved);
}

// Rebuilds all split values from the current unique values. It raises an error while loading and
// does nothing when no split is active.
void TtvxSplitManager::CreateSplitValues(bool AOnlyNotSaved)
{
    CheckNotLoading();
    if (!AnySplit())
        return;
    // Storage is cleared before the empty check, so an empty list still leaves no old part or
    // attribute values.
    CapacityChanged(true, AOnlyNotSaved);
    const int count = FUniqueValues->Count();
    if (count == 0)
        return;
    TtvxAttributesManager *am = FAttributesManager.get();
    am->SetLoadingAttributes(true, false, AOnlyNotSaved);
    if (!AOnlyNotSaved)
        am->LoadReferenceAttributes(true);
    // Date and time parts depend on their entry alone: they are worked out on several threads.
    if (FDatePathsManager)
        FDatePathsManager->AddAllPathValues(count);
    if (FTimePathsManager)
        FTimePathsManager->AddAllPathValues(count);
    // Attributes are computed serially, after the parallel part passes have finished.
    if (am->AttributesCount() > 0)
        for (int i = 0; i < count; ++i)
            FAttributesManager->ComputeAttributeValues(FUniqueValues->GetUValue(i), i, false, false);
    if (FDatePathsManager)
        FDatePathsManager->FinishDatePaths(false);
    if (FTimePathsManager)
        FTimePathsManager->FinishTimePaths(false);
    // Each attribute selected for this pass is sorted, indexed and taken out of loading.
    for (int k = 0; k < am->AttributesCount(); ++k)
        if (am->Selected(k, false, AOnlyNotSaved)) {
            TtvxAttributeUniqueValues *a = am->GetAttribute(k);
            a->Sort(true);
            a->SetIndex();
            a->SetLoading(false);
            a->ResetManagersAfterLoad();
        }
    // Only then are each attribute's own split values built, recursively, over the values just
    // finished.
    for (int k = 0; k < am->AttributesCount(); ++k)
        am->GetAttribute(k)->SplitManager()->CreateSplitValues(AOnlyNotSaved);
    // Sort(false) reports whether the attribute's order changed; only then is it indexed again.
    for (int k = 0; k < am->AttributesCount(); ++k)
        if (am->Selected(k, false, AOnlyNotSaved) && am->GetAttribute(k)->Sort(false))
            am->GetAttribute(k)->SetIndex();
    if (am->AttributesCount() > 0) {
        // Second pass for attributes computed after all others: it switches to loading again,
        // computes, sorts, indexes, ends loading, and ends with a final sort.
        am->SetLoadingAttributes(true, true, false);
        for (int i = 0; i < count; ++i)
            FAttributesManager->ComputeAttributeValues(FUniqueValues->GetUValue(i), i, true, false);
        am->SortAttributes(true, true, false);
        am->SetIndexAttributes(true, false);
        am->SetLoadingAttributes(false, true, false);
        am->SortAttributes(false, true, false);
    }
}

void TtvxSplitManager::CreateUnsavedSplitValues()
{
    CheckNotLoading();
    const int count = FUniqueValues->Count();
    if (count == 0)
        return;
    TtvxAttributesManager *am = FAttributesManager.get();
    auto *master = static_cast<TtvxCommonUVField *>(FUniqueValues->tvField());
    // Everything up to the recursion only runs when the master's field list has at least one
    // unsaved field.
    const bool unsaved = master && master->Fields() && master->Fields()->ExistsNotSaved(true);
    if (unsaved) {
        CapacityChanged(true, true);
        am->SetLoadingAttributes(true, false, true);
        // Unlike CreateSplitValues, this pass is serial and goes through ComputeSplitValues,
        // limited to unsaved fields.
        if (AnySplit())
            for (int i = 0; i < count; ++i)
                ComputeSplitValues(FUniqueValues->GetUValue(i), i, false, true);
        if (FDatePathsManager)
            FDatePathsManager->FinishDatePaths(true);
        if (FTimePathsManager)
            FTimePathsManager->FinishTimePaths(true);
        am->SortAttributes(true, false, true);
        am->SetIndexAttributes(false, true);
        am->SetLoadingAttributes(false, false, true);
    }
    // The recursion into each attribute runs whether or not this level had unsaved fields.
    for (int k = 0; k < am->AttributesCount(); ++k)
        am->GetAttribute(k)->SplitManager()->CreateUnsavedSplitValues();
    am->SortAttributes(false, false, true);
    if (unsaved && am->AttributesCount() > 0) {
        am->SetLoadingAttributes(true, true, true);
        for (int i = 0; i < count; ++i)
            am->ComputeAttributeValues(FUniqueValues->GetUValue(i), i, true, true);
        am->SortAttributes(true, true, true);
        am->SetIndexAttributes(true, true);
        am->SetLoadingAttributes(false, true, true);
    }
    Recapacity(true);
}

void TtvxSplitManager::UpdateSplitValuesAfterAppend(bool AOnlyNotSaved)
{
    CheckNotLoading();
    // Returns early when no split is active or nothing was added. Reference attributes are
    // reloaded only for a full update.
    if (!AnySplit() || !FUniqueValues->AddedUValues())
        return;
    if (!AOnlyNotSaved)
        FAttributesManager->LoadReferenceAttributes(false);
    FAttributesManager->SortAttributes(false, false, false);
}

// Recomputes the given attributes, and the date and time paths whose bits are set in ADatePaths
// and ATimePaths. Attributes not owned by this manager are ignored.
void TtvxSplitManager::FillSplitValues(const std::vector<TtvxBaseUniqueValues *> &AAttributes, quint64 ATimePaths,
                                       quint64 ADatePaths)
{
    CheckNotLoading();
    TtvxAttributesManager *am = FAttributesManager.get();
    std::vector<int> attrs;
    for (TtvxBaseUniqueValues *a : AAttributes)
        for (int k = 0; k < am->AttributesCount(); ++k)
            if (am->GetAttribute(k) == a) {
                attrs.push_back(k);
                // Only attributes that do not come from the master source are put into loading;
                // they are sorted, indexed and released again at the end.
                if (!am->GetAttribute(k)->FromMasterSource())
                    am->GetAttribute(k)->SetLoading(true);
            }
    am->ResizeMaps(false, false);
    // Calls fn for each existing path whose bit is set in its kind's mask.
    auto eachPart = [&](auto fn) {
        for (auto [m, parts] : {std::pair{static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()), ADatePaths},
                                std::pair{static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get()), ATimePaths}})
            if (m)
                for (int p = 1; p < m->PathsCount(); ++p)
                    if (m->PathField(p) && (parts & (quint64(1) << p)))
                        fn(m, p);
    };
    eachPart([](TtvxStandardPathsManager *m, int p) { m->PathField(p)->PathProcessor()->SetCapacity(true); });
    for (int i = 0; i < FUniqueValues->Count(); ++i) {
        PtvxCommonUV uv = FUniqueValues->GetUValue(i);
        // Reference attributes are not computed here.
        for (int k : attrs)
            if (am->GetAttribute(k)->AttributeType() != tvxsft_Reference)
                am->ComputeAttributeValue(k, uv, i);
        // A mask of 0 skips that kind of path altogether here (AddPathValues would read 0 as all
        // paths).
        if (FDatePathsManager && ADatePaths)
            FDatePathsManager->AddPathValues(uv, i, false, false, ADatePaths);
        if (FTimePathsManager && ATimePaths)
            FTimePathsManager->AddPathValues(uv, i, false, false, ATimePaths);
    }
    // After all entries, the unique-value arrays of the refilled parts are rebuilt.
    eachPart([](TtvxStandardPathsManager *m, int p) { m->PathField(p)->PathProcessor()->CreatePathUVsArray(); });
    for (int k : attrs)
        if (!am->GetAttribute(k)->FromMasterSource()) {
            am->GetAttribute(k)->Sort(true);
            am->GetAttribute(k)->SetIndex();
            am->GetAttribute(k)->SetLoading(false);
        }
}

void TtvxSplitManager::RefillSplitValues()
{
    CheckNotLoading();
    // Maps read from a second dataset are kept: that dataset is not read again here.
    for (TtvxStandardPathsManager *m : {static_cast<TtvxStandardPathsManager *>(FDatePathsManager.get()),
                                        static_cast<TtvxStandardPathsManager *>(FTimePathsManager.get())})
        if (m)
            for (int p = 1; p < m->PathsCount(); ++p)
                if (m->PathField(p))
                    m->PathField(p)->PathProcessor()->SetCapacity(true);
    TtvxAttributesManager *am = FAttributesManager.get();
    am->ResizeMaps(false, false);
    std::vector<int> computed;
    // Reference attributes and attributes computed after all others are excluded from the refill
    // and keep their values.
    for (int k = 0; k < am->AttributesCount(); ++k)
        if (am->GetAttribute(k)->AttributeType() != tvxsft_Reference && !am->GetAttribute(k)->CalculateAfterAll())
            computed.push_back(k);
    for (int k : computed)
        am->GetAttribute(k)->SetLoading(true);
    for (int i = 0; i < FUniqueValues->Count(); ++i) {
        PtvxCommonUV uv = FUniqueValues->GetUValue(i);
        if (FDatePathsManager)
            FDatePathsManager->AddPathValues(uv, i, false, false);
        if (FTimePathsManager)
            FTimePathsManager->AddPathValues(uv, i, false, false);
        for (int k : computed)
            am->ComputeAttributeValue(k, uv, i);
    }
    // The computed attributes are sorted and indexed before the paths are finished, and stay in
    // loading until the very end.
    for (int k : computed) {
        am->GetAttribute(k)->Sort(true);
        am->GetAttribute(k)->SetIndex();
    }
    if (FDatePathsManager)
        FDatePathsManager->FinishDatePaths(false);
    if (FTimePathsManager)
        FTimePathsManager->FinishTimePaths(false);
    for (int k : computed)
        am->GetAttribute(k)->SetLoading(false);
}

void TtvxSplitManager::SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields) const
{
    // Written in the order date paths, time paths, attributes; loading matches elements by name,
    // so the order is not needed there.
    if (FDatePathsManager)
        FDatePathsManager->SaveGroupsToXML(AItem, AOnlyForNotSavedFields);
    if (FTimePathsManager)
        FTimePathsManager->SaveGroupsToXML(AItem, AOnlyForNotSavedFields);
    FAttributesManager->SaveGroupsToXML(AItem, AOnlyForNotSavedFields);
}

void TtvxSplitManager::LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending)
{
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *c = AItem->Items(i);
        // An element for a split that is not active is skipped, as is any element with an unknown
        // name.
        if (c->Name() == QLatin1String("DatePaths") && FDatePathsManager)
            FDatePathsManager->LoadGroupsFromXML(c, AAppending);
        else if (c->Name() == QLatin1String("TimePaths") && FTimePathsManager)
            FTimePathsManager->LoadGroupsFromXML(c, AAppending);
        else if (c->Name() == QLatin1String("Attributes"))
            FAttributesManager->LoadGroupsFromXML(c, AAppending);
    }
}
