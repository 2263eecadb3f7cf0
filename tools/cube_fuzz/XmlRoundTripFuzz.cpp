// libFuzzer target: whatever the engine's XML reader accepts, its writer must
// write so that reading it again gives the same tree (with and without indent).
#include "engine/tvxXml.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool sameTree(const TtvxXMLItem *A, const TtvxXMLItem *B)
{
    if (A->Name() != B->Name() || A->Text() != B->Text() || A->Value() != B->Value() || A->Count() != B->Count())
        return false;
    for (int i = 0; i < A->Count(); ++i)
        if (!sameTree(A->GetItems(i), B->GetItems(i)))
            return false;
    return true;
}

void roundTrip(TtvxXMLDocument &ADoc, bool AIndent)
{
    ADoc.SetAutoIndent(AIndent);
    TMemoryStream written;
    ADoc.SaveToStream(written);
    written.SetPosition(0);
    TtvxXMLDocument again;
    try {
        again.LoadFromStream(written);
    } catch (const Exception &e) {
        std::fprintf(stderr, "the reader refuses the writer's output: %s\n", qPrintable(e.Message));
        std::abort();
    }
    if (!sameTree(ADoc.Root(), again.Root())) {
        std::fprintf(stderr, "the tree changed through writing and reading\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TtvxXMLDocument doc;
    try {
        doc.LoadFromStream(stream);
    } catch (const Exception &) {
        return 0;
    }
    roundTrip(doc, false);
    roundTrip(doc, true);
    return 0;
}
