// The cross-tab's stored values: the layout of its own slice ("Schema"), its
// templates ("Memos") and its design sizes ("MemoSizes"). Values that cannot be
// applied yet (no active report cube) are kept for their cube until they can, and a
// report saved while the object reads that cube writes them as they were kept.
#include "report/tvxpCrossView.h"

#include "report/tvxpCube.h"
#include "report/tvxpKeptDesign.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"

#include "platform/report/PropFiler.h"
#include "platform/report/ReportXml.h"
#include "platform/rtl/Stream.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char *const memoGroups[] = {"cellmemos",   "cellheadermemos", "columnmemos",  "columntotalmemos",
                                  "cornermemos", "rowmemos",        "rowtotalmemos"};
const char *const sizeGroups[][2] = {
    {"head_col_sizes", "head_col_size"}, {"head_row_sizes", "head_row_size"},
    {"col_sizes", "col_size"}, {"row_sizes", "row_size"}};

// The stored values by their index in the kept design.
enum { kSchema, kMemos, kSizes, kValueCount };

} // namespace

TtvxpKeptDesign TtvxpCrossView::NewKeptDesign()
{
    return TtvxpKeptDesign(this, kValueCount);
}

// --- Schema ---

QByteArray TtvxpCrossView::SchemaValue() const
{
    const QByteArray kept = FKept.Value(FCube, kSchema);
    return kept.isEmpty() ? CurrentSchema() : kept;
}

QByteArray TtvxpCrossView::CurrentSchema() const
{
    if (!FOwnSlice->Active())
        return QByteArray();
    TMemoryStream stream;
    FOwnSlice->SaveToStream(&stream, {});
    return stream.Bytes();
}

void TtvxpCrossView::ReadSchema(const QByteArray &AData)
{
    if (AData.isEmpty())
        return;
    if (!FOwnSlice->Cube()) {
        FKept.Read(kSchema, AData);
        return;
    }
    TMemoryStream stream;
    stream.WriteBuffer(AData.constData(), AData.size());
    stream.SetPosition(0);
    FOwnSlice->LoadFromStream(&stream);
}

// --- Memos ---

QByteArray TtvxpCrossView::MemosValue()
{
    const QByteArray kept = FKept.Value(FCube, kMemos);
    return kept.isEmpty() ? CurrentMemos() : kept;
}

QByteArray TtvxpCrossView::CurrentMemos()
{
    // The templates are written as the print and the designer leave them (named after the
    // table, with its gaps and captions, laid out by the design sizes, the cells showing
    // their value), so that preparing or showing the report changes nothing stored.
    PrepareMemos(false);
    ShowCellTemplates();
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("tvcross"));
    const MemoList *lists[] = {&FCellMemos,   &FCellHeaderMemos, &FColumnMemos,  &FColumnTotalMemos,
                               &FCornerMemos, &FRowMemos,        &FRowTotalMemos};
    for (size_t g = 0; g < 7; ++g) {
        w.writeStartElement(QLatin1String(memoGroups[g]));
        for (const auto &m : *lists[g]) {
            w.writeStartElement(QStringLiteral("memo"));
            rpxWriteObject(w, *m);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

void TtvxpCrossView::ReadMemos(const QByteArray &AData)
{
    if (!AData.isEmpty() && !FOwnSlice->Cube())
        FKept.Read(kMemos, AData);
    else
        ApplyMemos(AData);
}

void TtvxpCrossView::ApplyMemos(const QByteArray &AData)
{
    if (AData.isEmpty())
        return;
    MemoList *lists[] = {&FCellMemos,   &FCellHeaderMemos, &FColumnMemos,  &FColumnTotalMemos,
                         &FCornerMemos, &FRowMemos,        &FRowTotalMemos};
    QXmlStreamReader r(AData);
    rpxExpectRoot(r, QStringLiteral("tvcross"));
    // The value holds every object in the templates: the ones there now go first, so that
    // those read take their tags (and names) among themselves alone.
    std::vector<TtvxpMemoView *> templates;
    AllTemplates(templates);
    for (TtvxpMemoView *t : templates)
        for (int k = t->ObjectCount() - 1; k >= 0; --k)
            delete t->Object(k);
    TrpxXmlObjectReader objects(r);
    while (rpxNextElement(r)) {
        int group = -1;
        for (int g = 0; g < 7; ++g)
            if (r.name() == QLatin1String(memoGroups[g]))
                group = g;
        if (group < 0)
            objects.Fail(rpxUnexpectedElement(r));
        size_t i = 0;
        while (rpxNextElement(r)) {
            if (r.name() != QLatin1String("memo") || !rpxNextElement(r) || r.name() != QLatin1String("object"))
                objects.Fail(QStringLiteral("un elemento memo contiene un objeto y nada más."));
            if (i < lists[group]->size()) {
                // A template takes the stored look from a plain start.
                TtvxpMemoView &m = *(*lists[group])[i];
                m.SetColor(clNone);
                m.Frame() = TrpxFrame{0, clBlack, 1, frsSolid};
                m.Font().SetStyle(0);
                m.SetHAlign(haLeft);
                m.SetVAlign(vaTop);
                objects.ReadInto(m);
            } else {
                r.skipCurrentElement();
            }
            if (rpxNextElement(r))
                objects.Fail(QStringLiteral("un elemento memo contiene un objeto y nada más."));
            ++i;
        }
    }
    objects.FinishLoading();
}

// --- MemoSizes ---

QByteArray TtvxpCrossView::SizesValue() const
{
    const QByteArray kept = FKept.Value(FCube, kSizes);
    return kept.isEmpty() ? CurrentSizes() : kept;
}

QByteArray TtvxpCrossView::CurrentSizes() const
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("memo_sizes"));
    const std::vector<TrpxPoint> *arrays[] = {&FHeadColSize, &FHeadRowSize, &FColSize, &FRowSize};
    for (size_t g = 0; g < 4; ++g) {
        w.writeStartElement(QLatin1String(sizeGroups[g][0]));
        for (const TrpxPoint &p : *arrays[g]) {
            w.writeStartElement(QLatin1String(sizeGroups[g][1]));
            // Always "." as the decimal separator, whatever the locale.
            w.writeAttribute(QStringLiteral("X"), TrpxPropFiler::FloatText(p.X));
            w.writeAttribute(QStringLiteral("Y"), TrpxPropFiler::FloatText(p.Y));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

void TtvxpCrossView::ReadSizes(const QByteArray &AData)
{
    if (!AData.isEmpty() && !FOwnSlice->Cube())
        FKept.Read(kSizes, AData);
    else
        ApplySizes(AData);
}

void TtvxpCrossView::ApplySizes(const QByteArray &AData)
{
    if (AData.isEmpty())
        return;
    std::vector<TrpxPoint> *arrays[] = {&FHeadColSize, &FHeadRowSize, &FColSize, &FRowSize};
    QXmlStreamReader r(AData);
    rpxExpectRoot(r, QStringLiteral("memo_sizes"));
    while (rpxNextElement(r)) {
        int group = -1;
        for (int g = 0; g < 4; ++g)
            if (r.name() == QLatin1String(sizeGroups[g][0]))
                group = g;
        if (group < 0)
            rpxFail(r, rpxUnexpectedElement(r));
        size_t i = 0;
        while (rpxNextElement(r)) {
            if (i < arrays[group]->size()) {
                const QXmlStreamAttributes a = r.attributes();
                const double x = TrpxPropFiler::ParseFloat(QStringLiteral("X"), a.value(QLatin1String("X")).toString());
                const double y = TrpxPropFiler::ParseFloat(QStringLiteral("Y"), a.value(QLatin1String("Y")).toString());
                (*arrays[group])[i] = {x, y};
            }
            r.skipCurrentElement();
            ++i;
        }
    }
    if (r.hasError())
        rpxFail(r);
    ArrangeMemos();
}

// --- deferred values ---

void TtvxpCrossView::ApplyDeferred()
{
    if (!FCube) {
        // A table without a report cube (one that prints a provider's grid) keeps the
        // templates of its empty own slice, the ones it was saved with: they take their
        // looks, inner objects and design sizes now. Values kept for a cube wait for it.
        if (FKept.WaitsFor(nullptr)) {
            ApplyMemos(FKept.Take(nullptr, kMemos));
            ApplySizes(FKept.Take(nullptr, kSizes));
        }
        return;
    }
    // The cube is bound once the whole report is read, so every value may be waiting here.
    FKept.Adopt(FCube);
    if (!FKept.WaitsFor(FCube) || !FCube->Active())
        return;
    // The layout's change alert rebuilds the template lists before the looks are read.
    const QByteArray schema = FKept.Take(FCube, kSchema);
    const QByteArray memos = FKept.Take(FCube, kMemos);
    const QByteArray sizes = FKept.Take(FCube, kSizes);
    ReadSchema(schema);
    ReadMemos(memos);
    ReadSizes(sizes);
}

void TtvxpCrossView::KeepDesign(TtvxpCube *ACube, const TtvxCube *AFrom)
{
    // Only a design the own slice shows on that cube; values still waiting for the cube
    // stay as they are. Values kept for other cubes stay theirs.
    if (!ACube || ACube->IsDestroying() || FOwnSlice->Cube() != AFrom || !FOwnSlice->Active() || FKept.WaitsFor(ACube))
        return;
    FKept.Keep(ACube, {CurrentSchema(), CurrentMemos(), CurrentSizes()});
}

void TtvxpCrossView::CubeClosing(TtvxpCube *ACube)
{
    if (ACube == FCube)
        KeepDesign(ACube, ACube->OwnCube());
}

void TtvxpCrossView::CubeOpened(TtvxpCube *ACube)
{
    if (ACube == FCube)
        ApplyDeferred();
}

void TtvxpCrossView::Update()
{
    // The cube keeps the object's layout, templates and sizes while it loads anew.
    if (FCube) {
        FCube->SetActive(false);
        FCube->SetActive(true);
    }
}
