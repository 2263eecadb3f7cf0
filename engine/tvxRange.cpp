/*
 * Evaluates filter conditions on single values and chains them with and/or, with a text
 * description and XML storage for each condition. A TtvxRange holds one condition: what kind of
 * value it compares, a numeric or date interval, or a text test. A TtvxRanges owns its ranges
 * through a list. A range built with a collection inserts itself into that list and removes itself
 * again in its destructor. Range setters raise the range's OnChange only when a value differs,
 * while collection changes reach the virtual Update only when no update bracket is open. Enum
 * values are stored in XML by name, using the local name tables.
 */
#include "engine/tvxRange.h"

#include "engine/tvxRes.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cmath>
#include <limits>

namespace {

// Indexed by TtvxRangeValueCondition; AsString rejects any value above rvcLessOrEqual before
// indexing, so rvcInvalid never reaches this table.
const char *const ValueConditionKeys[] = {
    "sCellValueBetween", "sCellValueBeyond", "sCellValueEqual", "sCellValueNotEqual",
    "sCellValueGreater", "sCellValueLess", "sCellValueGreaterOrEqual", "sCellValueLessOrEqual"};
// Indexed by TtvxRangeTextCondition, guarded the same way by a check against rtcEndsWith.
const char *const TextConditionKeys[] = {
    "sCellTextContains", "sCellTextNotContains", "sCellTextStartsWith", "sCellTextEndsWith"};

// Each list follows its enum's order: NameOf saves a value as the name at that position, and
// LoadFromXML turns the position tvxEnumFromName finds back into the enum.
const std::initializer_list<const char *> CompareObjectNames = {"rcoValue", "rcoText", "rcoDate", "rcoNull",
                                                                 "rcoNotNull"};
const std::initializer_list<const char *> ValueConditionNames = {
    "rvcBetween", "rvcBeyond", "rvcEqual", "rvcNotEqual", "rvcGreater", "rvcLess", "rvcGreaterOrEqual",
    "rvcLessOrEqual"};
const std::initializer_list<const char *> TextConditionNames = {"rtcContains", "rtcNotContains", "rtcStartsWith",
                                                                "rtcEndsWith"};

QString NameOf(std::initializer_list<const char *> ANames, int AValue)
{
    // Out-of-range values, such as the 0xFF invalid values, are saved as an empty name.
    return AValue >= 0 && AValue < int(ANames.size()) ? QString::fromLatin1(ANames.begin()[AValue]) : QString();
}

bool MatchNumber(TtvxRangeValueCondition ACondition, double v, double L, double H)
{
    switch (ACondition) {
    case rvcBetween: return L <= v && v <= H;
    case rvcBeyond: return v < L || v > H;
    case rvcEqual: return v == L;
    case rvcNotEqual: return v != L;
    case rvcGreater: return v > L;
    case rvcLess: return v < L;
    case rvcGreaterOrEqual: return v >= L;
    case rvcLessOrEqual: return v <= L;
    default: return false;
    }
}

// A bound of a date range as text; the infinite defaults have no date.
QString DateBound(double AValue)
{
    // Infinite bounds, the defaults of a new range, are written as numbers; NaN also takes this
    // path, since it is not finite.
    if (!std::isfinite(AValue))
        return FloatToStr(AValue);
    return DateTimeToStr(AValue);
}

// A bound as written: a number, or the open bound of a new range ("INF", "-INF"),
// which must come back open or a default "between" would hold only 0.
double BoundProp(const TtvxXMLItem *AItem, const QString &AName)
{
    const QString text = AItem->GetProp(AName);
    double v = 0;
    // A finite number is kept as read. A non-finite text counts only if it is an infinity, so NaN
    // or unreadable text loads as 0.
    if (tvxXMLToFloat(text, v) || (tvxXMLToNonFinite(text, v) && std::isinf(v)))
        return v;
    return 0;
}

} // namespace

// --- range ---

TtvxRange::TtvxRange(TtvxRanges *ACollection)
    : FHighRange(std::numeric_limits<double>::infinity()), FLowRange(-std::numeric_limits<double>::infinity())
{
    // Without a collection the range keeps rcoValue and has no owner, so whoever made it must
    // delete it.
    if (ACollection) {
        FCompareObject = ACollection->DefaultCompareObject();
        // Insert sets FCollection, hands ownership to the collection's list and announces the
        // change there.
        ACollection->Insert(this);
    }
}

TtvxRange::~TtvxRange()
{
    // Leaving the list first keeps the list from freeing this range a second time.
    if (FCollection)
        FCollection->Remove(this);
}

void TtvxRange::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TtvxRange::EndUpdate()
{
    // Each BeginUpdate needs one EndUpdate; the one that brings the count back to zero raises
    // OnChange.
    if (--FUpdateCount == 0)
        Changed();
}

void TtvxRange::SetCompareObject(TtvxRangeCompareObject Value)
{
    // A setter that changes nothing raises no OnChange; each setter below has the same guard.
    if (FCompareObject == Value)
        return;
    FCompareObject = Value;
    Changed();
}

void TtvxRange::SetLowRange(double Value)
{
    if (FLowRange == Value)
        return;
    FLowRange = Value;
    Changed();
}

void TtvxRange::SetHighRange(double Value)
{
    if (FHighRange == Value)
        return;
    FHighRange = Value;
    Changed();
}

void TtvxRange::SetValueCondition(TtvxRangeValueCondition Value)
{
    if (FValueCondition == Value)
        return;
    FValueCondition = Value;
    Changed();
}

void TtvxRange::SetTextCondition(TtvxRangeTextCondition Value)
{
    if (FTextCondition == Value)
        return;
    FTextCondition = Value;
    Changed();
}

void TtvxRange::SetText(const QString &Value)
{
    if (FText == Value)
        return;
    FText = Value;
    Changed();
}

void TtvxRange::AssignTo(TPersistent *Dest) const
{
    // Only another TtvxRange is copied here; any other destination goes to the base class.
    auto *range = dynamic_cast<TtvxRange *>(Dest);
    if (!range) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // The fields are written directly, so the destination raises no OnChange, and its FOperator
    // and FCollection stay as they were.
    range->FCompareObject = FCompareObject;
    range->FValueCondition = FValueCondition;
    range->FTextCondition = FTextCondition;
    range->FLowRange = FLowRange;
    range->FHighRange = FHighRange;
    range->FText = FText;
}

bool TtvxRange::Match(const Variant &AValue) const
{
    switch (FCompareObject) {
    case rcoValue: {
        // A text value never matches a value condition, even when its text reads as a number.
        if (AValue.IsText())
            return false;
        double v = 0;
        // Null or empty counts as 0, and so does a value AsDouble cannot convert, so "equal 0"
        // also holds for empty values.
        if (!AValue.IsNullOrEmpty()) {
            try {
                v = AValue.AsDouble();
            } catch (const Exception &) {
                v = 0;
            }
        }
        return MatchNumber(FValueCondition, v, FLowRange, FHighRange);
    }
    case rcoDate:
        // Only values typed as dates qualify; their raw double is compared with the bounds exactly
        // as a number would be.
        if (AValue.VarType() != varDate)
            return false;
        return MatchNumber(FValueCondition, AValue.RawDouble(), FLowRange, FHighRange);
    case rcoText: {
        // Every text test ignores case, so "Apple" starts with "ap". An empty FText is contained
        // in every text, and every text starts and ends with it.
        const QString text = VarToStr(AValue);
        switch (FTextCondition) {
        case rtcContains: return text.contains(FText, Qt::CaseInsensitive);
        case rtcNotContains: return !text.contains(FText, Qt::CaseInsensitive);
        // Like "contains", the value's text is what is tested.
        case rtcStartsWith: return text.startsWith(FText, Qt::CaseInsensitive);
        case rtcEndsWith: return text.endsWith(FText, Qt::CaseInsensitive);
        default: return false;
        }
    }
    // IsNullOrEmpty alone decides both null conditions.
    case rcoNull: return AValue.IsNullOrEmpty();
    case rcoNotNull: return !AValue.IsNullOrEmpty();
    default: return false;
    }
}

QString TtvxRange::AsString() const
{
    TtvxResources *res = GetResources();
    try {
        switch (FCompareObject) {
        case rcoValue:
            // This check also stops rvcInvalid (0xFF) before it indexes ValueConditionKeys.
            if (FValueCondition > rvcLessOrEqual)
                return QString();
            // The format text always receives both bounds as floating-point arguments, whether or
            // not it uses the high one.
            return Format(res->Get(ValueConditionKeys[FValueCondition]), {FLowRange, FHighRange});
        case rcoDate: {
            // The value texts, with the bounds shown as dates.
            if (FValueCondition > rvcLessOrEqual)
                return QString();
            QString fmt = res->Get(ValueConditionKeys[FValueCondition]);
            // The value texts print the bounds as numbers; here the bounds arrive as strings, so
            // every "%f" becomes "%s".
            fmt.replace(QLatin1String("%f"), QLatin1String("%s"));
            return Format(fmt, {DateBound(FLowRange), DateBound(FHighRange)});
        }
        case rcoText:
            if (FTextCondition > rtcEndsWith)
                return QString();
            return Format(res->Get(TextConditionKeys[FTextCondition]), {FText});
        case rcoNull: return res->Get(QStringLiteral("sCellValueIsNull"));
        case rcoNotNull: return res->Get(QStringLiteral("sCellValueIsNotNull"));
        default: return QString();
        }
    } catch (const Exception &) {
        return QString(); // a text table entry that does not fit its arguments
    }
}

void TtvxRange::SaveToXML(TtvxXMLItem *AItem) const
{
    // The bounds are written as floats, including the infinite defaults, which BoundProp reads
    // back as open bounds.
    AItem->SetProp(QStringLiteral("CompareObject"), NameOf(CompareObjectNames, FCompareObject));
    AItem->SetFloatProp(QStringLiteral("LowRange"), FLowRange);
    AItem->SetFloatProp(QStringLiteral("HighRange"), FHighRange);
    AItem->SetProp(QStringLiteral("ValueCondition"), NameOf(ValueConditionNames, FValueCondition));
    AItem->SetProp(QStringLiteral("TextCondition"), NameOf(TextConditionNames, FTextCondition));
    AItem->SetProp(QStringLiteral("Text"), FText);
}

void TtvxRange::LoadFromXML(const TtvxXMLItem *AItem)
{
    // Each setter raises OnChange when its value differs, so one load can raise up to six
    // notifications. Unknown names become the invalid values, which match nothing.
    const int co = tvxEnumFromName(AItem->GetProp(QStringLiteral("CompareObject")), CompareObjectNames);
    SetCompareObject(co < 0 ? rcoInvalid : TtvxRangeCompareObject(co));
    SetLowRange(BoundProp(AItem, QStringLiteral("LowRange")));
    SetHighRange(BoundProp(AItem, QStringLiteral("HighRange")));
    const int vc = tvxEnumFromName(AItem->GetProp(QStringLiteral("ValueCondition")), ValueConditionNames);
    SetValueCondition(vc < 0 ? rvcInvalid : TtvxRangeValueCondition(vc));
    const int tc = tvxEnumFromName(AItem->GetProp(QStringLiteral("TextCondition")), TextConditionNames);
    SetTextCondition(tc < 0 ? rtcInvalid : TtvxRangeTextCondition(tc));
    SetText(AItem->GetProp(QStringLiteral("Text")));
}

// --- collection ---

TtvxRanges::TtvxRanges() = default;

TtvxRanges::~TtvxRanges()
{
    FUpdateCount = 1; // no events while the ranges go
    // Clearing FCollection first stops each range's destructor from calling Remove on a collection
    // that is being destroyed.
    for (const auto &item : FItems)
        item->FCollection = nullptr;
    FItems.Clear();
}

void TtvxRanges::Insert(TtvxRange *AItem)
{
    AItem->FCollection = this;
    // From here the list owns AItem; deleting the range runs its destructor, which calls Remove.
    FItems.Add(std::unique_ptr<TtvxRange>(AItem));
    Changed();
}

// The range is being freed: the list lets it go without freeing it again.
void TtvxRanges::Remove(TtvxRange *AItem)
{
    if (const int i = FItems.IndexOf(AItem); i >= 0)
        FItems.Extract(i).release();
    // FCollection is cleared even when AItem was not in the list.
    AItem->FCollection = nullptr;
    Changed();
}

void TtvxRanges::Changed()
{
    // While a bracket is open, changes are dropped rather than queued; EndUpdate raises a single
    // one when the bracket closes.
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TtvxRanges::Update(TtvxRange *Item)
{
    (void)Item;
    if (OnChange)
        OnChange(this);
}

void TtvxRanges::EndUpdate()
{
    if (--FUpdateCount == 0)
        Changed();
}

TtvxRange *TtvxRanges::Add()
{
    auto *range = new TtvxRange(this); // owned by this collection from here
    return range;
}

void TtvxRanges::Delete(int AIndex)
{
    delete Items(AIndex); // leaves the collection, which announces the change
}

void TtvxRanges::Clear()
{
    if (Count() == 0)
        return;
    // The bracket turns one notification per deleted range into a single one at EndUpdate.
    BeginUpdate();
    while (Count() > 0)
        delete FItems.Last(); // leaves the collection as it goes
    EndUpdate();
}

TtvxRangeBinaryOperator TtvxRanges::GetOperator(int AIndex) const
{
    // The operator is stored on the range at AIndex and joins it to the range at AIndex + 1.
    return Items(AIndex)->FOperator;
}

void TtvxRanges::SetOperator(int AIndex, TtvxRangeBinaryOperator Value)
{
    TtvxRange *range = Items(AIndex);
    if (range->FOperator == Value)
        return;
    range->FOperator = Value;
    // The change is announced through the collection, so the range's own OnChange is not raised.
    Changed();
}

void TtvxRanges::Assign(const TPersistent *Source)
{
    const auto *ranges = dynamic_cast<const TtvxRanges *>(Source);
    if (!ranges) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a collection to itself would clear the source before it is copied.
    if (ranges == this)
        return;
    // With this outer bracket open, neither Clear's own EndUpdate nor each Add announces anything;
    // one change is raised at the end.
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < ranges->Count(); ++i) {
            // Add starts from the default compare object, which the Assign below then overwrites.
            TtvxRange *range = Add();
            range->Assign(ranges->Items(i));
            // A copy keeps the and/or joins, or the copied set would mean something else.
            range->FOperator = ranges->Items(i)->FOperator;
        }
    } catch (...) {
        // On failure the bracket is closed before the exception goes on, so the collection is not
        // left muted; ranges copied so far stay.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TtvxRanges::Match(const Variant &AValue) const
{
    // An empty set matches every value.
    if (Count() == 0)
        return true;
    // Worked example: A (or), B (and), C reads as (A or B) and C. A false A tests B, and C is
    // tested only if that gave true.
    bool r = FItems[0]->Match(AValue);
    for (int i = 1; i < Count(); ++i) {
        // Strictly left to right, no precedence; the last range's operator is unused.
        if (FItems[i - 1]->FOperator == rboAnd) {
            // Under "and" a false result stays false and the next range is not evaluated; under
            // "or" a true result stays true.
            if (r)
                r = FItems[i]->Match(AValue);
        } else if (!r) {
            r = FItems[i]->Match(AValue);
        }
    }
    return r;
}

QString TtvxRanges::AsString() const
{
    QString result;
    // The texts are joined with no separator and no and/or words.
    for (const auto &item : FItems)
        result += item->AsString();
    return result;
}
