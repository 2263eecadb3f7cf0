#pragma once

#include <string>
#include <string_view>
#include <vector>

// One cell of a CSV record as it stands in the text: its bytes (inside the
// quotes of a quoted cell, where doubled quotes are still doubled).
struct TCsvCell {
    const char *Begin;
    const char *End;
    bool Quoted;
    bool Escaped; // holds doubled quotes
    bool Ascii;   // every byte below 0x80
};

// The cell's text with doubled quotes made single, in AScratch when that is needed.
std::string_view CsvCellText(const TCsvCell &ACell, std::string &AScratch);

// Splits UTF-8 text into records of cells (RFC 4180: quotes, doubled quotes,
// line breaks inside quotes) in place: cells point into the text. Lines end
// at "\r\n", "\n" or "\r"; a record knows the line it starts on. Bad quoting
// raises ECsvError naming the line.
class TCsvRecordReader {
public:
    TCsvRecordReader(const char *ABegin, const char *AEnd) : FPos(ABegin), FEnd(AEnd) {}

    // The next record; false at the end of the text.
    bool Next(std::vector<TCsvCell> &ACells, int &ALine);
    // Where the next record starts.
    const char *Pos() const { return FPos; }

private:
    void ReadQuoted(TCsvCell &ACell, int AStartLine);
    void ReadPlain(TCsvCell &ACell);

    const char *FPos;
    const char *FEnd;
    int FLineNo = 1;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF, no sequence cut short).
bool IsUtf8(const char *ABegin, const char *AEnd);
