/*
 * Keeps the element tree: each item owns its children through an owned list and points back to its
 * parent, so freeing, clearing and moving an item keep both sides in step. Attributes live in one
 * escaped raw string; FindAttr locates a name in it, and the typed getters and setters convert
 * through GetProp and SetProp and the shared number and date readers.
 */
#include "engine/tvxXml.h"

namespace {

bool SameNoCase(QChar a, QChar b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

// --- item: tree ---

TtvxXMLItem::TtvxXMLItem() = default;

TtvxXMLItem::~TtvxXMLItem()
{
    // Children are freed first; then the item removes itself from its parent's list so the parent
    // does not free it again.
    Clear();
    if (FParent)
        FParent->Detach(this);
}

void TtvxXMLItem::Detach(TtvxXMLItem *AChild)
{
    if (const int i = FItems.IndexOf(AChild); i >= 0)
        FItems.Extract(i).release(); // the child is being freed or moves to another parent
    AChild->FParent = nullptr;
}

void TtvxXMLItem::Clear()
{
    for (const auto &child : FItems)
        child->FParent = nullptr; // freed below without touching our list
    FItems.Clear();
    // An item that may stay on disk counts as not loaded once its children are gone.
    if (FUnloadable)
        FLoaded = false;
}

TtvxXMLItem *TtvxXMLItem::Add()
{
    auto child = std::make_unique<TtvxXMLItem>();
    TtvxXMLItem *result = child.get();
    result->FParent = this;
    FItems.Add(std::move(child));
    return result;
}

TtvxXMLItem *TtvxXMLItem::Add(const QString &AName)
{
    TtvxXMLItem *result = Add();
    result->FName = AName;
    return result;
}

void TtvxXMLItem::AddItem(TtvxXMLItem *AItem)
{
    // Adding an item already under this parent moves it to the end.
    if (AItem->FParent)
        AItem->FParent->Detach(AItem);
    AItem->FParent = this;
    FItems.Add(std::unique_ptr<TtvxXMLItem>(AItem));
}

void TtvxXMLItem::InsertItem(int AIndex, TtvxXMLItem *AItem)
{
    AddItem(AItem);
    FItems.Move(Count() - 1, AIndex);
}

TtvxXMLItem *TtvxXMLItem::GetItems(int AIndex) const
{
    return FItems.Items(AIndex);
}

int TtvxXMLItem::IndexOf(const TtvxXMLItem *AItem) const
{
    return FItems.IndexOf(AItem);
}

int TtvxXMLItem::Find(const QString &AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->FName.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TtvxXMLItem *TtvxXMLItem::FindItem(const QString &AName)
{
    const int i = Find(AName);
    // Looking up a missing name adds an empty child of that name, so this call changes the tree.
    return i >= 0 ? FItems[i] : Add(AName);
}

TtvxXMLItem *TtvxXMLItem::Root()
{
    TtvxXMLItem *item = this;
    while (item->FParent)
        item = item->FParent;
    return item;
}

void TtvxXMLItem::SetOffset(qint64 AValue)
{
    // Only 40 bits are kept: bits 32..39 go to the high byte, the low 32 to FLoOffset. Example:
    // 0x100000002 gives FHiOffset 1 and FLoOffset 2.
    FHiOffset = quint8(quint64(AValue) >> 32);
    FLoOffset = qint32(quint32(quint64(AValue) & 0xFFFFFFFFu));
}

// --- item: attributes ---

// Position of the attribute's name in the text, or -1. AValueStart receives the
// first character of the value, AEnd the position just after the closing quote.
int TtvxXMLItem::FindAttr(const QString &AName, int *AValueStart, int *AEnd) const
{
    const int n = int(FText.size());
    const int m = int(AName.size());
    if (m == 0)
        return -1;
    // The bound keeps FText[i + m + 1] inside the text. A match needs the name at the start or
    // after a blank, directly followed by =".
    for (int i = 0; i + m + 2 <= n; ++i) {
        if (i > 0 && FText[i - 1] != u' ')
            continue;
        bool same = true;
        for (int k = 0; k < m && same; ++k)
            same = SameNoCase(FText[i + k], AName[k]);
        if (!same || FText[i + m] != u'=' || FText[i + m + 1] != u'"')
            continue;
        // Example: in a="1" b="2", looking for b gives i = 6, valueStart 9, close 10 and AEnd 11.
        const int valueStart = i + m + 2;
        int close = int(FText.indexOf(u'"', valueStart));
        if (close < 0)
            close = n - 1; // unterminated value: runs to the end
        if (AValueStart)
            *AValueStart = valueStart;
        if (AEnd)
            *AEnd = std::min(close + 1, n);
        return i;
    }
    return -1;
}

QString TtvxXMLItem::GetProp(const QString &AIndex) const
{
    int start = 0, end = 0;
    if (FindAttr(AIndex, &start, &end) < 0)
        return QString();
    // valueEnd is the closing quote; when the value ran unterminated to the end, its last
    // character belongs to the value and is kept.
    int valueEnd = end - 1;
    if (valueEnd < start || FText[valueEnd] != u'"')
        valueEnd = end;
    return XMLToStr(FText.mid(start, valueEnd - start));
}

void TtvxXMLItem::SetProp(const QString &AIndex, const QString &AValue)
{
    // The name is written as given, so an existing attribute also takes the new spelling of its
    // case.
    const QString attr = AIndex + QStringLiteral("=\"") + StrToXML(AValue) + u'"';
    int end = 0;
    const int pos = FindAttr(AIndex, nullptr, &end);
    if (pos >= 0) {
        FText.replace(pos, end - pos, attr);
    } else {
        if (!FText.isEmpty() && !FText.endsWith(u' '))
            FText += u' ';
        FText += attr;
    }
}

bool TtvxXMLItem::PropExists(const QString &AIndex) const
{
    return FindAttr(AIndex) >= 0;
}

void TtvxXMLItem::DeleteProp(const QString &AIndex)
{
    int end = 0;
    const int pos = FindAttr(AIndex, nullptr, &end);
    if (pos >= 0)
        FText.remove(pos, end - pos + 1);
}

qint32 TtvxXMLItem::GetIntProp(const QString &AIndex) const
{
    bool complete = false;
    // Truncated to 32 bits; text that stops being a number keeps the digits before that point.
    return qint32(tvxParseInt(GetProp(AIndex), complete));
}

void TtvxXMLItem::SetIntProp(const QString &AIndex, qint32 AValue)
{
    SetProp(AIndex, QString::number(AValue));
}

double TtvxXMLItem::GetFloatProp(const QString &AIndex) const
{
    double v = 0;
    return tvxXMLToFloat(GetProp(AIndex), v) ? v : 0.0;
}

void TtvxXMLItem::SetFloatProp(const QString &AIndex, double AValue)
{
    SetProp(AIndex, tvxFloatToXML(AValue));
}

bool TtvxXMLItem::GetBoolProp(const QString &AIndex) const
{
    const QString s = GetProp(AIndex).trimmed();
    if (s.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    bool complete = false;
    // Only a wholly numeric, non-zero text counts, so "1x" and "false" read as false.
    const qint64 v = tvxParseInt(s, complete);
    return complete && v != 0;
}

void TtvxXMLItem::SetBoolProp(const QString &AIndex, bool AValue)
{
    // True is written as -1; GetBoolProp reads any non-zero number as true.
    SetProp(AIndex, AValue ? QStringLiteral("-1") : QStringLiteral("0"));
}

TDateTime TtvxXMLItem::GetDateProp(const QString &AIndex) const
{
    TDateTime v = 0;
    return tvxXMLToDate(GetProp(AIndex), v) ? v : 0.0;
}

void TtvxXMLItem::SetDateProp(const QString &AIndex, TDateTime AValue)
{
    SetProp(AIndex, tvxDateToXML(AValue));
}
