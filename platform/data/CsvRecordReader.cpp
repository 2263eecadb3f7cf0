/*
 * Splits CSV text held in memory into records whose cells point into that text, and checks bytes
 * for well-formed UTF-8. Next reads cells one after another, sending a cell that opens with a
 * quote to ReadQuoted and any other cell to ReadPlain. Both scan with byte-class tables built
 * once, note whether a byte at or above 0x80 appeared, and leave FPos on the byte that ended the
 * cell. FLineNo advances on each line break, including breaks inside quoted cells, so records and
 * errors name their starting line.
 */
#include "platform/data/CsvRecordReader.h"

#include "platform/data/CsvDataSet.h"

#include <cstring>

namespace {

// Bytes a plain cell stops at, and bytes outside ASCII.
enum : unsigned char { kText = 0, kHigh = 1, kStop = 2 };

// Two lookup tables make each scan step a single load. OR-ing kText and kHigh over a cell leaves 1
// exactly when a high byte appeared; kStop is tested before it would be OR-ed in.
struct TByteClasses {
    unsigned char Plain[256];  // in an unquoted cell: , " \r \n stop
    unsigned char Quoted[256]; // in a quoted cell: " \r \n stop
    TByteClasses()
    {
        for (int b = 0; b < 256; ++b)
            Plain[b] = Quoted[b] = b >= 0x80 ? kHigh : kText;
        for (unsigned char b : {',', '"', '\r', '\n'})
            Plain[b] = kStop;
        for (unsigned char b : {'"', '\r', '\n'})
            Quoted[b] = kStop;
    }
};
// Built once at static initialization and only read afterwards by every reader.
const TByteClasses kClasses;

} // namespace

std::string_view CsvCellText(const TCsvCell &ACell, std::string &AScratch)
{
    // An unescaped cell comes back as a view into the text, with no copy. AScratch is used only
    // for escaped cells, so a view returned for one of those lasts until AScratch changes.
    if (!ACell.Escaped)
        return std::string_view(ACell.Begin, size_t(ACell.End - ACell.Begin));
    AScratch.clear();
    for (const char *p = ACell.Begin; p < ACell.End; ++p) {
        AScratch += *p;
        if (*p == '"')
            ++p; // the second of a doubled quote
    }
    return AScratch;
}

bool TCsvRecordReader::Next(std::vector<TCsvCell> &ACells, int &ALine)
{
    ACells.clear();
    // Text that ends in a line break yields no empty last record, because the break was consumed
    // with the record before it.
    if (FPos >= FEnd)
        return false;
    ALine = FLineNo;
    for (;;) {
        // Each pass reads one cell and a comma continues the loop, so "a," at the end of the text
        // yields two cells, the second one empty.
        TCsvCell cell{FPos, FPos, false, false, true};
        if (FPos < FEnd && *FPos == '"') {
            ReadQuoted(cell, ALine);
            // After the closing quote only a separator or the end of the record may follow.
            if (FPos < FEnd && *FPos != ',' && *FPos != '\r' && *FPos != '\n')
                throw ECsvError(QStringLiteral("Line %1: unexpected text after a closing quote").arg(FLineNo));
        } else {
            ReadPlain(cell);
        }
        ACells.push_back(cell);
        if (FPos >= FEnd)
            return true;
        const char c = *FPos++;
        if (c == ',')
            continue;
        // A "\r\n" pair is consumed as one line end; a lone "\r" or "\n" ends the record as well.
        if (c == '\r' && FPos < FEnd && *FPos == '\n')
            ++FPos;
        ++FLineNo;
        return true;
    }
}

void TCsvRecordReader::ReadPlain(TCsvCell &ACell)
{
    const char *p = FPos;
    unsigned char high = 0;
    for (; p < FEnd; ++p) {
        const unsigned char k = kClasses.Plain[static_cast<unsigned char>(*p)];
        if (k == kStop)
            break;
        high |= k;
    }
    // The plain scan stops on a quote too, so a quote in the middle of a cell, as in ab"c, is
    // caught here instead of being kept as text.
    if (p < FEnd && *p == '"')
        throw ECsvError(QStringLiteral("Line %1: a quote inside an unquoted cell").arg(FLineNo));
    ACell.End = p;
    ACell.Ascii = high == 0;
    FPos = p;
}

void TCsvRecordReader::ReadQuoted(TCsvCell &ACell, int AStartLine)
{
    ACell.Quoted = true;
    const char *p = FPos + 1;
    ACell.Begin = p;
    unsigned char high = 0;
    for (;;) {
        while (p < FEnd) {
            const unsigned char k = kClasses.Quoted[static_cast<unsigned char>(*p)];
            if (k == kStop)
                break;
            high |= k;
            ++p;
        }
        // The error names AStartLine, the record's first line, because FLineNo may already have
        // moved past line breaks inside the cell.
        if (p >= FEnd)
            throw ECsvError(QStringLiteral("Line %1: a quoted cell is not closed").arg(AStartLine));
        const char c = *p++;
        if (c == '"') {
            if (p < FEnd && *p == '"') {
                ACell.Escaped = true;
                ++p;
                continue;
            }
            // End points at the closing quote and Begin was set just past the opening one, so the
            // cell's bytes exclude both quotes.
            ACell.End = p - 1;
            break;
        }
        // A line break inside the cell: "\r\n" counts once.
        if (c == '\n' || !(p < FEnd && *p == '\n'))
            ++FLineNo;
    }
    ACell.Ascii = high == 0;
    FPos = p;
}

bool IsUtf8(const char *ABegin, const char *AEnd)
{
    const auto *p = reinterpret_cast<const unsigned char *>(ABegin);
    const auto *end = reinterpret_cast<const unsigned char *>(AEnd);
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            // Any byte in the word with its top bit set stops the fast path, and the byte-by-byte
            // checks below then find which byte it is.
            if (w & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
        // Leads 0xC0, 0xC1 and 0xF5 to 0xFF, and bare continuation bytes 0x80 to 0xBF, reach the
        // final else and fail.
        if (b >= 0xC2 && b <= 0xDF)
            more = 1;
        else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (b == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F; // nothing past U+10FFFF
        } else
            return false;
        // A lead needs its more continuation bytes in hand, more+1 bytes in all. Only the second
        // byte has a narrowed range: E0 80 80, an overlong form of U+0000, fails because 0x80 is
        // below lo 0xA0.
        if (end - p <= more || p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += more + 1;
    }
    return true;
}
