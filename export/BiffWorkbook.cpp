/*
 * Keeps a workbook's shared tables and writes them as a globals substream followed by each sheet's
 * records. Fonts, XFs and strings are deduplicated by addShared, which chains entries with equal
 * hashes through NextSame and compares contents; each table has its own mutex. Flush needs a fixed
 * order: the sheets sort their rows so text counts are final, flushGlobals writes one BOUNDSHEET
 * per sheet with a zero offset and keeps its record index, and each sheet's start offset is
 * patched in just before that sheet is written. With a password set, encryption runs last over the
 * finished stream.
 */
#include "export/BiffWorkbook.h"

#include "export/BiffStream.h"

namespace {

// Packs a colour as 0x00BBGGRR, red in the low byte.
constexpr quint32 rgb(quint32 r, quint32 g, quint32 b) { return r | g << 8 | b << 16; }

// Black, white, red, green, blue, yellow, magenta, cyan.
constexpr quint32 baseColors[8] = {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 255, 0),
                                   rgb(0, 0, 255), rgb(255, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)};

// The standard palette from index 16 on; index 56 repeats index 58's dark green.
constexpr quint32 defaultPalette[48] = {
    rgb(0x80, 0x00, 0x00), rgb(0x00, 0x80, 0x00), rgb(0x00, 0x00, 0x80), rgb(0x80, 0x80, 0x00),
    rgb(0x80, 0x00, 0x80), rgb(0x00, 0x80, 0x80), rgb(0xC0, 0xC0, 0xC0), rgb(0x80, 0x80, 0x80),
    rgb(0x99, 0x99, 0xFF), rgb(0x99, 0x33, 0x66), rgb(0xFF, 0xFF, 0xCC), rgb(0xCC, 0xFF, 0xFF),
    rgb(0x66, 0x00, 0x66), rgb(0xFF, 0x80, 0x80), rgb(0x00, 0x66, 0xCC), rgb(0xCC, 0xCC, 0xFF),
    rgb(0x00, 0x00, 0x80), rgb(0xFF, 0x00, 0xFF), rgb(0xFF, 0xFF, 0x00), rgb(0x00, 0xFF, 0xFF),
    rgb(0x80, 0x00, 0x80), rgb(0x80, 0x00, 0x00), rgb(0x00, 0x80, 0x80), rgb(0x00, 0x00, 0xFF),
    rgb(0x00, 0xCC, 0xFF), rgb(0xCC, 0xFF, 0xFF), rgb(0xCC, 0xFF, 0xCC), rgb(0xFF, 0xFF, 0x99),
    rgb(0x99, 0xCC, 0xFF), rgb(0xFF, 0x99, 0xCC), rgb(0xCC, 0x99, 0xFF), rgb(0xFF, 0xCC, 0x99),
    rgb(0x33, 0x66, 0xFF), rgb(0x33, 0xCC, 0xCC), rgb(0x99, 0xCC, 0x00), rgb(0xFF, 0xCC, 0x00),
    rgb(0xFF, 0x99, 0x00), rgb(0xFF, 0x66, 0x00), rgb(0x66, 0x66, 0x99), rgb(0x96, 0x96, 0x96),
    rgb(0x00, 0x33, 0x00), rgb(0x33, 0x99, 0x66), rgb(0x00, 0x33, 0x00), rgb(0x33, 0x33, 0x00),
    rgb(0x99, 0x33, 0x00), rgb(0x99, 0x33, 0x66), rgb(0x33, 0x33, 0x99), rgb(0x33, 0x33, 0x33),
};

int colorDistance(quint32 a, quint32 b)
{
    const quint32 x = a ^ b;
    // Adds up the XOR of each byte pair: red 0x80 against 0x00 gives 128, while 0x80 against 0x7F
    // gives 255.
    return int((x & 0xFF) + ((x >> 8) & 0xFF) + ((x >> 16) & 0xFF) + (x >> 24));
}

} // namespace

// --- globals records ---

void TBiffStyle::Flush(TBiffStream &stream)
{
    TBiffRecord r = stream.Add(biff::STYLE);
    if (Name.isEmpty()) {
        // The high bit of the XF word marks the nameless form, which carries an id byte and a
        // level byte instead of a name.
        r.WriteConst(quint32(XF) | 0x8000, 2);
        r.WriteConst(quint32(StyleId), 1);
        r.WriteConst(quint32(Level), 1);
    } else {
        r.WriteConst(quint32(XF), 2);
        // The name continues the STYLE record, since the string writes to the stream's last
        // record.
        TBiffUCS(Name).Flush(stream);
    }
}

void TBiffWindow::Flush(TBiffStream &stream)
{
    TBiffRecord r = stream.Add(biff::WINDOW1);
    for (quint16 v : {HPos, VPos, Width, Height})
        r.WriteConst(v, 2);
    r.WriteConst(0x0038, 2); // the visibility flags are not consulted
    for (quint16 v : {ActiveSheet, FirstTab, SelSheet, TabWidth})
        r.WriteConst(v, 2);
}

// --- defaults ---

TBiffWorkbook::TBiffWorkbook()
{
    // The first loop fills slots 0 to 7; the second appends the same colours at 8 to 15, the first
    // slots the PALETTE record writes.
    for (quint32 c : baseColors)
        AddColor(c, false);
    for (quint32 c : baseColors)
        AddColor(c, true);

    // Sixteen default XFs; XF 0 then uses every attribute and XF 15 gets parent 0, Prot 1 and no
    // used attributes.
    for (int i = 0; i < 16; ++i) {
        auto xf = std::make_unique<TBiffXF>();
        xf->Data.Prot |= 4;
        xf->Data.UsedAttrs |= 2;
        xf->XfIndex = i;
        XFs.Add(std::move(xf));
    }
    XFs[0]->Data.UsedAttrs = 0xFF;
    TBiffXF &cellXF = *XFs[15];
    cellXF.Data.Parent = 0;
    cellXF.Data.Prot = 1;
    cellXF.Data.UsedAttrs = 0;

    auto style = std::make_unique<TBiffStyle>();
    AddStyle(std::move(style));

    // These go in without the hash table, so the first AddFont lands at position 4 and is answered
    // as index 5.
    for (int i = 0; i < 4; ++i) {
        auto font = std::make_unique<TBiffFont>();
        font->FontIndex = i;
        Fonts.Add(std::move(font));
    }
}

TBiffWorkbook::~TBiffWorkbook() = default;

void TBiffWorkbook::SetPassword(const QString &password)
{
    // An empty password drops the cipher, so Flush writes the workbook unencrypted.
    if (password.isEmpty()) {
        FCipher.reset();
        return;
    }
    if (!FCipher)
        FCipher = std::make_unique<TBiffRC4>();
    // The key material is the password's UTF-16 bytes, two per character.
    FCipher->Prepare(password.utf16(), int(password.size() * 2));
}

// --- adding ---

void TBiffWorkbook::AddSheet(std::unique_ptr<TBiffSheet> sheet)
{
    BIFF_ASSERT(sheet != nullptr, "Sheet is nil");
    std::lock_guard lock(FCsSheets);
    Sheets.Add(std::move(sheet));
}

// Equal hashes only make candidates: contents decide, so that two texts whose
// hashes collide stay two strings.
template <class T>
int TBiffWorkbook::addShared(TOwnedList<T> &list, TListHashTable &table, std::unique_ptr<T> obj, quint32 hash)
{
    // index is the slot a new entry would take; when SetValue yields an earlier index for the
    // hash, that chain is walked through NextSame and an equal entry's index is returned.
    const qint64 index = list.Count();
    const auto first = table.SetValue(qint32(hash), index);
    if (first) {
        qint64 at = *first;
        for (;;) {
            T *candidate = list[int(at)];
            if (candidate->Equals(*obj))
                return int(at);
            if (candidate->NextSame < 0)
                break;
            at = candidate->NextSame;
        }
        // The new entry is linked after the chain's last member, so later lookups reach it.
        list[int(at)]->NextSame = index;
    }
    list.Add(std::move(obj));
    return int(index);
}

int TBiffWorkbook::AddXF(std::unique_ptr<TBiffXF> xf)
{
    std::lock_guard lock(FCsXFs);
    const quint32 hash = xf->GetHashCode();
    const qint64 before = XFs.Count();
    const int index = addShared(XFs, XFHash, std::move(xf), hash);
    // Only a newly added XF gets its index set; an equal one already there keeps its own.
    if (index == before)
        XFs[index]->XfIndex = index;
    return index;
}

int TBiffWorkbook::AddFont(std::unique_ptr<TBiffFont> font)
{
    std::lock_guard lock(FCsFonts);
    const quint32 hash = font->GetHashCode();
    const qint64 before = Fonts.Count();
    const int pos = addShared(Fonts, FontHash, std::move(font), hash);
    const int index = pos >= 4 ? pos + 1 : pos; // the file has no font 4
    // E.g. the fifth font is stored at position 4 but answered as 5; GetFont maps it back.
    if (pos == before)
        Fonts[pos]->FontIndex = index;
    return index;
}

int TBiffWorkbook::AddString(const QString &text)
{
    return AddString(std::make_unique<TBiffUCS>(text, true));
}

int TBiffWorkbook::AddString(std::unique_ptr<TBiffUCS> ucs)
{
    std::lock_guard lock(FCsStrings);
    const quint32 hash = ucs->GetHashCode();
    const qint64 before = FStrings.Count();
    const int index = addShared(FStrings, SSTHash, std::move(ucs), hash);
    if (index == before)
        FStrings[index]->SstIndex = index;
    return index;
}

int TBiffWorkbook::AddFormat(const QString &formatStr, int formatIndex)
{
    // An empty format answers 0 and adds nothing.
    if (formatStr.isEmpty())
        return 0;
    std::lock_guard lock(FCsFormats);
    // Entries are scanned in order: one with the requested index throws, one with the same text
    // returns its tag, whichever comes first.
    for (const auto &f : FFormats) {
        if (formatIndex >= 0 && f->Tag == formatIndex)
            throw Exception(QStringLiteral("Format #%1 already exists").arg(formatIndex));
        if (f->Data() == formatStr)
            return f->Tag;
    }
    auto f = std::make_unique<TBiffUCS>(formatStr, true);
    // Without an explicit index, tags count on from 164 by list size: with two formats stored, the
    // next gets 166.
    f->Tag = formatIndex >= 0 ? formatIndex : 164 + int(FFormats.Count());
    const int tag = f->Tag;
    FFormats.Add(std::move(f));
    return tag;
}

void TBiffWorkbook::AddStyle(std::unique_ptr<TBiffStyle> style)
{
    std::lock_guard lock(FCsStyles);
    Styles.Add(std::move(style));
}

int TBiffWorkbook::AddColor(quint32 color, bool aNotFind)
{
    std::lock_guard lock(FCsColors);
    // The top byte is masked off, so only RGB is stored and compared.
    const quint32 v = color & 0xFFFFFF;
    auto append = [&] {
        FPalette[size_t(FPalUsed)] = v;
        return FPalUsed++;
    };
    if (FPalUsed < 8)
        return append();
    const bool full = FPalUsed >= int(FPalette.size());
    if (aNotFind && !full)
        return append();
    // The search starts at slot 7 and keeps the first of equally near entries; an exact match
    // reuses that slot.
    int best = 7, bestDistance = std::numeric_limits<int>::max();
    for (int i = 7; i < FPalUsed; ++i) {
        const int d = colorDistance(v, FPalette[size_t(i)]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // A full palette answers with its nearest colour rather than growing past 64 entries.
    if (bestDistance == 0 || full)
        return best;
    return append();
}

void TBiffWorkbook::AddDefPalette(bool aNotFind)
{
    for (quint32 c : defaultPalette)
        AddColor(c, aNotFind);
}

// --- lookups ---

TBiffFont *TBiffWorkbook::GetFont(int index)
{
    std::lock_guard lock(FCsFonts);
    // Indices above 4 map to position index - 1; index 4 answers null.
    const int pos = index > 4 ? index - 1 : index;
    return index == 4 || pos < 0 || pos >= Fonts.Count() ? nullptr : Fonts[pos];
}

TBiffSheet *TBiffWorkbook::GetSheet(int index)
{
    std::lock_guard lock(FCsSheets);
    return index < 0 || index >= Sheets.Count() ? nullptr : Sheets[index];
}

TBiffXF *TBiffWorkbook::GetXF(int index)
{
    std::lock_guard lock(FCsXFs);
    return index < 0 || index >= XFs.Count() ? nullptr : XFs[index];
}

const TBiffUCS *TBiffWorkbook::GetString(int index)
{
    std::lock_guard lock(FCsStrings);
    return index < 0 || index >= FStrings.Count() ? nullptr : FStrings[index];
}

int TBiffWorkbook::GetFontsCount()
{
    std::lock_guard lock(FCsFonts);
    return int(Fonts.Count());
}

int TBiffWorkbook::GetSheetsCount()
{
    std::lock_guard lock(FCsSheets);
    return int(Sheets.Count());
}

int TBiffWorkbook::GetXFsCount()
{
    std::lock_guard lock(FCsXFs);
    return int(XFs.Count());
}

int TBiffWorkbook::GetStringsCount()
{
    std::lock_guard lock(FCsStrings);
    return int(FStrings.Count());
}

int TBiffWorkbook::StringsCount()
{
    // Sums each sheet's text cells, the total the SST header reports beside the count of distinct
    // strings.
    std::lock_guard lock(FCsSheets);
    int n = 0;
    for (const auto &s : Sheets)
        n += s->StrCount();
    return n;
}

// --- writing ---

void TBiffWorkbook::Flush(TBiffStream &stream)
{
    // Sorting first makes each StrCount final before the SST header reads it.
    for (const auto &sheet : Sheets)
        sheet->SortRows();
    flushGlobals(stream);
    for (const auto &sheet : Sheets) {
        // RecIndex locates the sheet's BOUNDSHEET; its first 4 body bytes get the current stream
        // size, where this sheet's records begin.
        stream.GetRecord(sheet->RecIndex).WriteBytes(0, quint32(stream.Size()), 4);
        sheet->Flush(stream);
    }
    // Runs only after every offset patch, on the complete stream.
    if (FCipher)
        FCipher->EncryptStream(stream);
}

void TBiffWorkbook::flushGlobals(TBiffStream &stream)
{
    auto word = [&](quint16 id, quint16 v) { stream.Add(id).WriteConst(v, 2); };
    stream.AddBOF(0x0005);
    // The cipher's Flush runs right after the BOF, before any other globals record.
    if (FCipher)
        FCipher->Flush(stream);
    word(biff::INTERFACEHDR, 1200);
    word(biff::MMS, 0);
    stream.Add(biff::INTERFACEEND);
    {
        TBiffRecord r = stream.Add(biff::WRITEACCESS);
        r.WriteConst(0x00000002, 4);
        // The body is padded with spaces to 112 bytes.
        r.Write(QByteArray(112 - 4, ' '));
    }
    word(biff::CODEPAGE, 1200);
    word(biff::DSF, 0);
    // TABID lists sheet numbers 1 to n as 2-byte values; beyond 4112 sheets it is left out.
    if (Sheets.Count() <= 4112) {
        TBiffRecord r = stream.Add(biff::TABID);
        for (int i = 1; i <= Sheets.Count(); ++i)
            r.WriteConst(quint32(i), 2);
    }
    for (quint16 id : {biff::WINDOWPROTECT, biff::PROTECT, biff::PASSWORD, biff::PROT4REV, biff::PROT4REVPASS})
        word(id, 0);
    Win.Flush(stream);
    word(biff::BACKUP, 0);
    word(biff::HIDEOBJ, 0);
    word(biff::DATEMODE, 0);
    word(biff::PRECISION, 1);
    word(biff::REFRESHALL, 0);
    word(biff::BOOKBOOL, 0);
    for (const auto &f : Fonts)
        f->Flush(stream);
    for (const auto &f : FFormats) {
        // The FORMAT record gets the tag, then the string's Flush appends the text to the same
        // record.
        stream.Add(biff::FORMAT).WriteConst(quint32(f->Tag), 2);
        f->Flush(stream);
    }
    for (const auto &x : XFs)
        x->Flush(stream);
    for (const auto &s : Styles)
        s->Flush(stream);
    {
        TBiffRecord r = stream.Add(biff::PALETTE);
        r.WriteConst(56, 2);
        // Slots 8 to 63 are written; slots not yet used are written as 0.
        for (int i = 8; i < 64; ++i)
            r.WriteConst(i < FPalUsed ? FPalette[size_t(i)] : 0, 4);
    }
    word(biff::USESELFS, 0);
    for (const auto &sheet : Sheets) {
        // The count is taken before Add, so it is the BOUNDSHEET's own index.
        sheet->RecIndex = stream.Count();
        TBiffRecord r = stream.Add(biff::BOUNDSHEET);
        r.WriteConst(0, 4); // the sheet's BOF offset, patched once it is known
        r.WriteConst(sheet->FVis, 1);
        r.WriteConst(sheet->FKind, 1);
        // Names are cut to 31 characters and use a 1-byte length.
        TBiffUCS(sheet->Name.left(31), false).Flush(stream);
    }
    {
        TBiffRecord r = stream.Add(biff::COUNTRY);
        r.WriteConst(7, 2);
        r.WriteConst(7, 2);
    }
    // The SST is written only when some string was added.
    if (FStrings.Count() > 0) {
        TBiffRecord r = stream.Add(biff::SST);
        r.WriteConst(quint32(StringsCount()), 4);
        r.WriteConst(quint32(FStrings.Count()), 4);
        for (const auto &s : FStrings)
            s->Flush(stream);
    }
    stream.AddEOF();
}
