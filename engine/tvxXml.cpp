#include "engine/tvxXml.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Stream.h"

#include <QDate>
#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char *const HeaderLine = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n";
constexpr int BufferSize = 4096;

// --- numbers ---

// Integer parsing as the platform does it: leading blanks, a sign, "$", "x" or "0x"
// for hexadecimal. Stops at the first invalid character; AComplete tells whether
// the whole text was a number.
qint64 ParseInt(const QString &S, bool &AComplete)
{
    int i = 0;
    const int n = S.size();
    while (i < n && S[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (S[i] == u'-' || S[i] == u'+')) {
        negative = S[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && S[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (S[i] == u'x' || S[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    const int digitsStart = i;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = S[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        if (value > (qint64(1) << 40)) // far beyond 32 bits: stop, keep what was read
            break;
        value = value * base + d;
    }
    AComplete = i == n && i > digitsStart;
    return negative ? -value : value;
}

// Days since 1899-12-30 and the time of day of a date-time, as the platform splits them.
struct DateParts {
    int Year, Month, Day, Hour, Minute, Second, MSec;
};

const QDate &BaseDate()
{
    static const QDate base(1899, 12, 30);
    return base;
}

DateParts SplitDateTime(TDateTime AValue)
{
    double days = std::trunc(AValue);
    qint64 ms = qint64(std::llround(std::fabs(AValue - days) * 86400000.0));
    if (ms >= 86400000) { // rounding reached the next day
        ms -= 86400000;
        days += AValue < 0 ? -1 : 1;
    }
    const QDate d = BaseDate().addDays(qint64(days));
    return {d.year(), d.month(), d.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
            int(ms % 1000)};
}

int TwoDigitYear(int AYear)
{
    // Century window 50: a two-digit year lies within 50 years before this year or after.
    const int pivot = QDate::currentDate().year() - 50;
    int year = pivot / 100 * 100 + AYear;
    if (year < pivot)
        year += 100;
    return year;
}

bool ParseNumbers(const QString &S, QChar ASep, int AMax, std::vector<int> &AOut)
{
    const QStringList parts = S.split(ASep);
    if (parts.size() > AMax)
        return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 4)
            return false;
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        AOut.push_back(p.toInt());
    }
    return true;
}

bool SameNoCase(QChar a, QChar b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

// --- exception ---

TtvxInvalidXMLException::TtvxInvalidXMLException() : Exception(QStringLiteral("Invalid file format")) {}

// --- text helpers ---

QString StrToXML(const QString &S)
{
    QString result;
    result.reserve(S.size() + 16);
    for (int i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        switch (c.unicode()) {
        case u'\n': result += u"&#10;"; break;
        case u'\r': result += u"&#13;"; break;
        case u'"': result += u"&#34;"; break;
        case u'<': result += u"&#60;"; break;
        case u'>': result += u"&#62;"; break;
        case u'&':
            if (QStringView(S).mid(i, 6) == u"&quot;") {
                result += u"&#34;";
                i += 5;
            } else {
                result += u"&#38;";
            }
            break;
        default: result += c;
        }
    }
    return result;
}

QString XMLToStr(const QString &S)
{
    if (!S.contains(u'&'))
        return S;
    QString result;
    result.reserve(S.size());
    const int n = S.size();
    int i = 0;
    while (i < n) {
        const QChar c = S[i];
        if (c != u'&' || i == n - 1) {
            result += c;
            ++i;
            continue;
        }
        const QStringView rest = QStringView(S).mid(i + 1);
        if (rest.startsWith(u"quot;")) {
            result += u'"';
            i += 6;
        } else if (rest.startsWith(u"amp;")) {
            result += u'&';
            i += 5;
        } else if (rest.startsWith(u"lt;")) {
            result += u'<';
            i += 4;
        } else if (rest.startsWith(u"gt;")) {
            result += u'>';
            i += 4;
        } else if (rest.startsWith(u'#') && rest.indexOf(u';') > 0) {
            const int semi = int(rest.indexOf(u';'));
            const QString digits = rest.mid(1, semi - 1).toString();
            bool complete = false;
            const qint64 code = ParseInt(digits, complete);
            if (!complete)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
            if (code < 0 || code > 0x10FFFF) { // no such character: leave the reference
                result += c;
                ++i;
                continue;
            }
            const char32_t cp = char32_t(code);
            result += QString::fromUcs4(&cp, 1);
            i += semi + 2;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

QString tvxFloatToXML(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (AValue == 0)
        return QStringLiteral("0");
    // The shortest digits that read back to the same double, laid out as the
    // platform's general float text: fixed unless the exponent is far out.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char ch : mantissa)
        if (ch != '.')
            digits += ch;
    const int pointPos = exp10 + 1; // digits before the decimal point
    std::string out;
    if (pointPos > 15 || pointPos < -3) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exp10);
    } else if (pointPos <= 0) {
        out = "0." + std::string(size_t(-pointPos), '0') + digits;
    } else if (size_t(pointPos) >= digits.size()) {
        out = digits + std::string(size_t(pointPos) - digits.size(), '0');
    } else {
        out = digits.substr(0, size_t(pointPos)) + "." + digits.substr(size_t(pointPos));
    }
    if (negative)
        out.insert(0, 1, '-');
    return QString::fromLatin1(out.c_str());
}

bool tvxXMLToFloat(const QString &AText, double &AValue)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    if (t.compare(u"INF", Qt::CaseInsensitive) == 0 || t.compare(u"+INF", Qt::CaseInsensitive) == 0) {
        AValue = HUGE_VAL;
        return true;
    }
    if (t.compare(u"-INF", Qt::CaseInsensitive) == 0) {
        AValue = -HUGE_VAL;
        return true;
    }
    if (t.compare(u"NAN", Qt::CaseInsensitive) == 0) {
        AValue = std::nan("");
        return true;
    }
    const QByteArray bytes = t.toLatin1();
    for (char ch : bytes) // only plain digits, sign, point and exponent
        if (!(std::isdigit(uchar(ch)) || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    const char *first = bytes.constData();
    if (*first == '+')
        ++first;
    double v = 0;
    const auto res = std::from_chars(first, bytes.constData() + bytes.size(), v);
    if (res.ec != std::errc() || res.ptr != bytes.constData() + bytes.size())
        return false;
    AValue = v;
    return true;
}

QString tvxDateToXML(TDateTime AValue)
{
    const DateParts p = SplitDateTime(AValue);
    QString s = QStringLiteral("%1.%2.%3")
                    .arg(p.Day, 2, 10, QLatin1Char('0'))
                    .arg(p.Month, 2, 10, QLatin1Char('0'))
                    .arg(p.Year, 4, 10, QLatin1Char('0'));
    if (p.Hour || p.Minute || p.Second || p.MSec)
        s += QStringLiteral(" %1:%2:%3:%4")
                 .arg(p.Hour, 2, 10, QLatin1Char('0'))
                 .arg(p.Minute, 2, 10, QLatin1Char('0'))
                 .arg(p.Second, 2, 10, QLatin1Char('0'))
                 .arg(p.MSec, 3, 10, QLatin1Char('0'));
    return s;
}

bool tvxXMLToDate(const QString &AText, TDateTime &AValue)
{
    const QString t = AText.trimmed();
    const int blank = int(t.indexOf(u' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    std::vector<int> d, tm;
    if (!ParseNumbers(datePart, u'.', 3, d) || d.size() != 3)
        return false;
    int year = d[2];
    if (datePart.section(u'.', 2).size() <= 2)
        year = TwoDigitYear(year);
    const QDate date(year, d[1], d[0]);
    if (!date.isValid() || year < 1)
        return false;
    if (!timePart.isEmpty()) {
        if (!ParseNumbers(timePart, u':', 4, tm) || tm.size() < 2)
            return false;
        tm.resize(4, 0);
        if (tm[0] > 23 || tm[1] > 59 || tm[2] > 59 || tm[3] > 999)
            return false;
    } else {
        tm.assign(4, 0);
    }
    const double days = double(BaseDate().daysTo(date));
    const double time = (tm[0] * 3600000.0 + tm[1] * 60000.0 + tm[2] * 1000.0 + tm[3]) / 86400000.0;
    AValue = days >= 0 ? days + time : days - time;
    return true;
}

// --- item: tree ---

TtvxXMLItem::TtvxXMLItem() = default;

TtvxXMLItem::~TtvxXMLItem()
{
    Clear();
    if (FParent)
        FParent->Detach(this);
}

void TtvxXMLItem::Detach(TtvxXMLItem *AChild)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == AChild) {
            it->release();
            FItems.erase(it);
            break;
        }
    AChild->FParent = nullptr;
}

void TtvxXMLItem::Clear()
{
    std::vector<std::unique_ptr<TtvxXMLItem>> items;
    items.swap(FItems);
    for (auto &child : items)
        child->FParent = nullptr; // freed below without touching our list
    items.clear();
    if (FUnloadable)
        FLoaded = false;
}

TtvxXMLItem *TtvxXMLItem::Add()
{
    auto child = std::make_unique<TtvxXMLItem>();
    TtvxXMLItem *result = child.get();
    result->FParent = this;
    FItems.push_back(std::move(child));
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
    if (AItem->FParent)
        AItem->FParent->Detach(AItem);
    AItem->FParent = this;
    FItems.emplace_back(AItem);
}

void TtvxXMLItem::InsertItem(int AIndex, TtvxXMLItem *AItem)
{
    AddItem(AItem);
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    std::unique_ptr<TtvxXMLItem> moved = std::move(FItems.back());
    FItems.pop_back();
    FItems.insert(FItems.begin() + AIndex, std::move(moved));
}

TtvxXMLItem *TtvxXMLItem::GetItems(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return FItems[size_t(AIndex)].get();
}

int TtvxXMLItem::IndexOf(const TtvxXMLItem *AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return int(i);
    return -1;
}

int TtvxXMLItem::Find(const QString &AName) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FName.compare(AName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TtvxXMLItem *TtvxXMLItem::FindItem(const QString &AName)
{
    const int i = Find(AName);
    return i >= 0 ? FItems[size_t(i)].get() : Add(AName);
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
    for (int i = 0; i + m + 2 <= n; ++i) {
        if (i > 0 && FText[i - 1] != u' ')
            continue;
        bool same = true;
        for (int k = 0; k < m && same; ++k)
            same = SameNoCase(FText[i + k], AName[k]);
        if (!same || FText[i + m] != u'=' || FText[i + m + 1] != u'"')
            continue;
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
    int valueEnd = end - 1;
    if (valueEnd < start || FText[valueEnd] != u'"')
        valueEnd = end;
    return XMLToStr(FText.mid(start, valueEnd - start));
}

void TtvxXMLItem::SetProp(const QString &AIndex, const QString &AValue)
{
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
    return qint32(ParseInt(GetProp(AIndex), complete));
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
    const qint64 v = ParseInt(s, complete);
    return complete && v != 0;
}

void TtvxXMLItem::SetBoolProp(const QString &AIndex, bool AValue)
{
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

// --- reader ---

TtvxXMLReader::TtvxXMLReader(TStream &AStream) : FBuffer(BufferSize, '\0'), FStream(AStream)
{
    FSize = AStream.Size();
    FPosition = AStream.Position();
}

TtvxXMLReader::~TtvxXMLReader()
{
    try {
        FStream.SetPosition(FPosition);
    } catch (...) {
    }
}

void TtvxXMLReader::SetPosition(qint64 AValue)
{
    FPosition = AValue;
    FStream.SetPosition(AValue);
    FBufPos = FBufEnd = 0;
}

void TtvxXMLReader::RaiseException()
{
    throw TtvxInvalidXMLException();
}

bool TtvxXMLReader::ReadByte(char &AByte)
{
    if (FBufPos >= FBufEnd) {
        const qint64 left = FSize - FPosition;
        if (left <= 0)
            return false;
        const qint64 want = std::min<qint64>(left, BufferSize);
        const qint64 got = FStream.Read(FBuffer.data(), want);
        if (got <= 0)
            return false;
        FBufPos = 0;
        FBufEnd = qint32(got);
    }
    AByte = FBuffer[FBufPos++];
    ++FPosition;
    return true;
}

TtvxXMLReader::Tag TtvxXMLReader::ReadTag()
{
    char b;
    // Outside a tag: text before the tag is not kept by the engine.
    for (;;) {
        if (!ReadByte(b))
            return {};
        if (b == '<')
            break;
    }
    QByteArray tag;
    for (;;) {
        if (!ReadByte(b))
            RaiseException();
        if (b == '>')
            break;
        if (b == '<')
            RaiseException();
        tag += b;
        if (tag.size() == 3 && tag == "!--") {
            // A comment: skip up to "--" directly followed by ">", then look for a tag again.
            int dashes = 0;
            for (;;) {
                if (!ReadByte(b))
                    RaiseException();
                if (b == '>' && dashes >= 2)
                    break;
                dashes = b == '-' ? dashes + 1 : 0;
            }
            return ReadTag();
        }
    }
    if (tag.endsWith(' '))
        tag.chop(1);
    Tag result;
    const int blank = int(tag.indexOf(' '));
    const QByteArray name = blank < 0 ? tag : tag.left(blank);
    result.Name = Cp1252ToUnicode(name);
    if (blank >= 0) {
        const QByteArray attrs = tag.mid(blank + 1);
        result.Attrs = FOldFormat ? Cp1252ToUnicode(attrs) : QString::fromUtf8(attrs);
    }
    return result;
}

void TtvxXMLReader::ReadHeader()
{
    const Tag tag = ReadTag();
    if (!tag.Name.startsWith(u"?xml"))
        RaiseException();
    const int v = int(tag.Attrs.indexOf(u"version="));
    const QString version = v >= 0 ? tag.Attrs.mid(v + 9, 3) : QString();
    FOldFormat = version == u"1.0" && !tag.Attrs.contains(u"standalone=");
}

void TtvxXMLReader::ReadRootItem(TtvxXMLItem *AItem, bool AReadChildren)
{
    QString endName;
    ReadItem(AItem, AReadChildren, 0, endName);
}

bool TtvxXMLReader::ReadItem(TtvxXMLItem *AItem, bool AReadChildren, int ADepth, QString &AEndName)
{
    if (ADepth > MaxDepth)
        RaiseException();
    const qint64 start = FPosition;
    const Tag tag = ReadTag();
    if (tag.Name.isEmpty() || tag.Name.startsWith(u'/')) {
        AEndName = tag.Name;
        return true;
    }
    AItem->FName = tag.Name;
    AItem->FText = tag.Attrs;
    if (AItem->FName.endsWith(u'/')) {
        AItem->FName.chop(1);
        return false;
    }
    if (AItem->FText.endsWith(u'/')) {
        AItem->FText.chop(1);
        return false;
    }
    for (;;) {
        auto child = std::make_unique<TtvxXMLItem>();
        QString endName;
        if (ReadItem(child.get(), AReadChildren, ADepth + 1, endName)) {
            if (!endName.isEmpty() && QStringView(endName).mid(1).compare(AItem->FName, Qt::CaseInsensitive) != 0)
                RaiseException();
            break;
        }
        AItem->AddItem(child.release());
    }
    if (AItem->Count() > 0) {
        // The marker of an item whose children may stay on disk.
        const QString marker = QStringLiteral(" ld=\"0\"");
        const int m = int(AItem->FText.indexOf(marker, 0, Qt::CaseInsensitive));
        if (m >= 0) {
            AItem->FText.remove(m + 1, 6);
            AItem->FText.remove(m, 1);
            if (!AReadChildren) {
                AItem->Clear();
                AItem->SetOffset(start);
                AItem->FUnloadable = true;
                AItem->FLoaded = false;
            }
        }
    }
    return false;
}

// --- writer ---

TtvxXMLWriter::TtvxXMLWriter(TStream &AStream) : FStream(AStream) {}

void TtvxXMLWriter::Put(const QByteArray &ABytes)
{
    FBuffer += ABytes;
    if (FBuffer.size() > BufferSize)
        Flush();
}

void TtvxXMLWriter::Flush()
{
    if (!FBuffer.isEmpty())
        FStream.WriteBuffer(FBuffer.constData(), FBuffer.size());
    FBuffer.clear();
}

void TtvxXMLWriter::WriteHeader()
{
    Put(QByteArray(HeaderLine));
}

void TtvxXMLWriter::WriteRootItem(const TtvxXMLItem *ARootItem)
{
    WriteItem(ARootItem, 0);
    Flush();
}

void TtvxXMLWriter::WriteItem(const TtvxXMLItem *AItem, int ADepth)
{
    const QByteArray indent = FAutoIndent ? QByteArray(2 * ADepth, ' ') : QByteArray();
    const QByteArray name = AItem->Name().toUtf8();
    QByteArray line = indent + '<' + name;
    if (!AItem->Text().isEmpty()) {
        if (!AItem->Text().startsWith(u' '))
            line += ' ';
        line += AItem->Text().toUtf8();
    }
    if (AItem->Unloadable())
        line += " ld=\"0\"";
    const bool hasChildren = AItem->Count() > 0;
    if (hasChildren)
        line += '>';
    else if (AItem->Value().isEmpty())
        line += "/>";
    else
        line += '>' + StrToXML(AItem->Value()).toUtf8() + "</" + name + '>';
    if (FAutoIndent)
        line += "\r\n";
    Put(line);
    if (!hasChildren)
        return;
    for (int i = 0; i < AItem->Count(); ++i)
        WriteItem(AItem->GetItems(i), ADepth + 1);
    QByteArray end = indent + "</" + name + '>';
    if (FAutoIndent)
        end += "\r\n";
    Put(end);
}

// --- document ---

TtvxXMLDocument::TtvxXMLDocument() : FRoot(std::make_unique<TtvxXMLItem>()) {}

TtvxXMLDocument::~TtvxXMLDocument() = default;

void TtvxXMLDocument::Clear()
{
    FRoot->Clear();
}

void TtvxXMLDocument::LoadFromStream(TStream &AStream, bool AAllowPartialLoading)
{
    // Items are never left on disk, so the whole tree is read even when a partial
    // load is allowed.
    (void)AAllowPartialLoading;
    FRoot->Clear();
    FRoot->SetName(QString());
    FRoot->SetText(QString());
    FRoot->SetValue(QString());
    FRoot->SetOffset(0);
    TtvxXMLReader reader(AStream);
    reader.ReadHeader();
    FOldVersion = reader.OldFormat();
    reader.ReadRootItem(FRoot.get(), true);
}

void TtvxXMLDocument::LoadFromFile(const QString &AFileName)
{
    TFileStream stream(AFileName, fmOpenRead);
    LoadFromStream(stream, true);
}

void TtvxXMLDocument::SaveToStream(TStream &AStream) const
{
    TtvxXMLWriter writer(AStream);
    writer.SetAutoIndent(FAutoIndent);
    writer.WriteHeader();
    writer.WriteRootItem(FRoot.get());
}

void TtvxXMLDocument::SaveToFile(const QString &AFileName)
{
    const QString temp = AFileName + QStringLiteral(".tmp");
    {
        TFileStream stream(temp, fmCreate);
        SaveToStream(stream);
    }
    QFile::remove(AFileName);
    if (!QFile::rename(temp, AFileName))
        throw EFileError(QStringLiteral("Cannot rename file %1 to %2").arg(temp, AFileName));
    LoadFromFile(AFileName);
}

// --- enumeration names ---

int tvxEnumFromName(const QString &AName, std::initializer_list<const char *> ANames)
{
    int i = 0;
    for (const char *name : ANames) {
        if (AName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
        ++i;
    }
    return -1;
}
