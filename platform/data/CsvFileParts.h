#pragma once

#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

// A large CSV file read in parts by several threads at once without holding
// its whole text: each part's text goes through a buffer of its own, a
// piece at a time, so that the text is neither copied to fresh memory nor
// kept. The file is read with pread, never mapped: a file cut short while it
// is read gives an error, not a fault.
struct TCsvFileParts {
    std::string Head;                // the text before the records (the header row, a byte-order mark)
    std::vector<qint64> Starts;      // where each part's records start; the first after the header
    std::vector<size_t> LineFeeds;   // line feeds in each part (a bound on its records)
    qint64 End = 0;                  // the file's size when it was scanned
};

// Scans the first ASize bytes of the open file AFd in AParts stretches at
// once; the parts start where the whole text cut in memory would start
// them. False when the text is not UTF-8, when no line feed ends the header
// row, or when a read fails.
bool ScanCsvFile(int AFd, qint64 ASize, int AParts, TCsvFileParts &AResult);

// Reads the bytes [AFrom, ATo) of the file AFd a piece at a time, each piece
// ending at the end of a record (at a line feed outside quotes) or at ATo,
// and hands each to AParse(begin, end). Raises ECsvError when the file
// shrank under the read.
void ReadCsvFilePart(int AFd, qint64 AFrom, qint64 ATo, const std::function<void(const char *, const char *)> &AParse);
