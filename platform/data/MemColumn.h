#pragma once

// The storage of a memory dataset's column, for the dataset and for readers in
// this folder that fill whole columns at once (see TMemDataSet::BeginBulkAppend).

#include "platform/data/MemDataSet.h"
#include "platform/data/TextDictionary.h"

#include <vector>

enum class TMemStorage { Int, Float, Bcd, Stamp, Ansi, Wide, None };

TMemStorage MemStorageOf(TFieldType type);

struct TMemDataSet::Column {
    TFieldType type;
    TMemStorage storage;
    bool autoSize; // Size follows the longest text
    std::vector<quint8> nulls;
    std::vector<qint64> ints;
    std::vector<double> floats;
    std::vector<TBcd> bcds;
    std::vector<TSQLTimeStamp> stamps;
    // Texts: each row's id into the column's distinct texts, so that a
    // repeated value is stored once and a row costs four bytes.
    std::vector<quint32> textIds;
    TTextDictionary<char> ansi;
    TTextDictionary<char16_t> wide;

    size_t rows() const { return nulls.size(); }
    // One row from a variant (Null or Empty: a null cell), converted to the
    // column's type; a failing conversion raises and leaves the column as it was.
    // AField's size grows with the texts of an auto-sized column.
    void append(const Variant &value, TField *field);
    void appendNull();
    void truncate(size_t rows);
    void reserve(size_t rows);
    // Appends the rows of a column of the same type and storage; its texts
    // join this column's distinct texts in the order they first appear.
    void appendRows(const Column &other);
    // The longest text of the column, in characters (0 for other storage).
    int longestText() const;
};
