#pragma once

#include <QtGlobal>
#include <string_view>
#include <vector>

// Distinct texts, each stored once in one buffer and known by a dense id in
// the order they were first added. Adding a text allocates nothing per
// value: the characters go to the end of the buffer and the id into an
// open-addressing table, both grown geometrically.
template <class Char>
class TTextDictionary {
public:
    using View = std::basic_string_view<Char>;

    // The id of the text, adding it when it is new.
    quint32 Intern(View AText);
    // Like Intern; ANew tells whether the text was added.
    quint32 Intern(View AText, bool &ANew);
    View Text(quint32 AId) const
    {
        return View(FChars.data() + FStarts[AId], FStarts[AId + 1] - FStarts[AId]);
    }
    quint32 Count() const { return quint32(FStarts.size() - 1); }
    void Clear();
    // Bytes held by the texts and the table.
    size_t MemoryBytes() const;

private:
    void Grow();

    std::vector<Char> FChars;           // every text, one after another
    std::vector<size_t> FStarts = {0};  // first character of each id; one more than Count
    std::vector<quint64> FHashes;       // full hash of each id, so that growing rehashes nothing
    std::vector<quint32> FSlots;        // id + 1, 0 for an empty slot; a power of two long
};

// A 64-bit hash of bytes, read eight at a time.
quint64 HashTextBytes(const void *AData, size_t ABytes);

extern template class TTextDictionary<char>;
extern template class TTextDictionary<char16_t>;
