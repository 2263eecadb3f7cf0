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
    // The same into row ARow, which the column already holds.
    void setRow(size_t row, const Variant &value, TField *field);
    void appendNull();
    void truncate(size_t rows);
    void reserve(size_t rows);
    // Rows written in place by several threads at once: resizeRows makes
    // room (rows not yet written hold no value); each thread writes its own
    // rows, the texts of all but the first into distinct texts of its own;
    // joinTexts then adds those texts to this column's (in the order they
    // first appear) and answers their ids here, which remapTextIds puts in
    // place of the thread's own ids; moveRows closes the room a thread left.
    void resizeRows(size_t rows);
    template <class Char>
    std::vector<quint32> joinTexts(const TTextDictionary<Char> &other);
    void remapTextIds(size_t from, size_t count, const std::vector<quint32> &ids);
    void moveRows(size_t from, size_t count, size_t to);
    // The longest text of the column, in characters (0 for other storage).
    int longestText() const;
};
