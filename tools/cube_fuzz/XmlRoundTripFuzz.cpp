// libFuzzer target: whatever the engine's XML reader accepts, its writer must
// write so that reading it again gives the same tree (with and without indent).
#include "engine/tvxXml.h"
#include "tools/common/FuzzSupport.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Two items match when their name, text, value and child count agree and each child matches the
// child at the same index, checked depth first; the first difference ends the walk with false.
bool SameTree(const TtvxXMLItem *a, const TtvxXMLItem *b)
{
    if (a->Name() != b->Name() || a->Text() != b->Text() || a->Value() != b->Value() || a->Count() != b->Count())
        return false;
    for (int i = 0; i < a->Count(); ++i)
        if (!SameTree(a->GetItems(i), b->GetItems(i)))
            return false;
    return true;
}

// Writes the tree to memory in the given indent mode and rewinds the stream so the reader starts
// at its first byte. A refusal or a changed tree is printed and aborts, so libFuzzer keeps the
// input.
void RoundTrip(TtvxXMLDocument &doc, bool indent)
{
    doc.SetAutoIndent(indent);
    TMemoryStream written;
    doc.SaveToStream(written);
    written.SetPosition(0);
    TtvxXMLDocument again;
    try {
        again.LoadFromStream(written);
    } catch (const Exception &e) {
        std::fprintf(stderr, "the reader refuses the writer's output: %s\n", qPrintable(e.Message));
        std::abort();
    }
    if (!SameTree(doc.Root(), again.Root())) {
        std::fprintf(stderr, "the tree changed through writing and reading\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TtvxXMLDocument doc;
    try {
        // Bytes the reader refuses are no finding; only a tree it accepts goes on to be written.
        doc.LoadFromStream(stream);
    } catch (const Exception &) {
        return 0;
    }
    // The same loaded tree is written plain first, then indented.
    RoundTrip(doc, false);
    RoundTrip(doc, true);
    return 0;
}
