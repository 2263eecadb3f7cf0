#pragma once

// The storage of a memory dataset's column, for the dataset and for readers in
// this folder that fill whole columns at once (see TMemDataSet::BeginBulkAppend).

#include "platform/data/MemDataSet.h"
#include "platform/data/TextDictionary.h"
#include "platform/rtl/UnfilledAllocator.h"

#include <memory>
#include <vector>

enum class TMemStorage { Int, Float, Bcd, Stamp, Ansi, Wide, None };

// Rows copied in by several threads at once are first touched by the thread
// that writes them, not by the one that makes room.
template <class T>
using TMemVector = TUnfilledVector<T>;

TMemStorage MemStorageOf(TFieldType type);

struct TMemDataSet::Column {
    TFieldType type;
    TMemStorage storage;
    bool autoSize; // Size follows the longest text
    TMemVector<quint8> nulls;
    TMemVector<qint64> ints;
    TMemVector<double> floats;
    TMemVector<TBcd> bcds;
    TMemVector<TSQLTimeStamp> stamps;
    // Texts: each row's id into the column's distinct texts, so that a
    // repeated value is stored once and a row costs four bytes.
    TMemVector<quint32> textIds;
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
    // Rows from columns of the same type and storage, in three steps that
    // let the copies of several columns run at once: joinTexts adds another
    // column's texts to this column's distinct texts (in the order they
    // first appear) and answers their ids here; resizeRows makes room;
    // copyRows copies another column's rows to row AAt, its text ids mapped
    // through joinTexts' answer.
    std::vector<quint32> joinTexts(const Column &other);
    void resizeRows(size_t rows);
    void copyRows(const Column &other, size_t at, const std::vector<quint32> &textIds);
    // The longest text of the column, in characters (0 for other storage).
    int longestText() const;
};
