/*
 * Owns the prepared pages and the copies of objects on them, and tracks the current page that
 * AddObject and AddOwnedObject fill. AddPage moves that page, either onto a page already there
 * (apWriteOver) or onto a new last page. Mark records the page and object counts so that TakeBack
 * can cut away everything added since. TextRects and PaintPage shift the objects by the page's
 * margins, converted from millimetres with rpxUnitsPerMm.
 */
#include "platform/report/PreparedPages.h"

#include "platform/report/MemoView.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportRegistry.h"

#include <QPainter>

void TrpxPreparedPages::Clear()
{
    FPages.clear();
    // -1 means there is no page, so adding an object throws until AddPage runs.
    FCurPage = -1;
    FAddPageAction = apAdd;
}

void TrpxPreparedPages::Assign(std::vector<std::unique_ptr<Page>> APages)
{
    Clear();
    FPages = std::move(APages);
    // The last page becomes current; with no pages this is -1.
    FCurPage = Count() - 1;
}

namespace {

// A memo that shows the text: hidden ones print nothing.
bool holdsText(const TrpxView &AObject, const QString &AText)
{
    auto *memo = dynamic_cast<const TrpxMemoView *>(&AObject);
    return memo && memo->Visible() && !AText.isEmpty() && memo->Text().contains(AText, Qt::CaseInsensitive);
}

} // namespace

int TrpxPreparedPages::FindText(const QString &AText, int AFromPage) const
{
    // A negative start is taken as 0.
    for (int i = std::max(0, AFromPage); i < Count(); ++i)
        for (const auto &o : FPages[size_t(i)]->Objects)
            if (holdsText(*o, AText))
                return i;
    return -1;
}

std::vector<QRectF> TrpxPreparedPages::TextRects(int APage, const QString &AText) const
{
    std::vector<QRectF> rects;
    if (APage < 0 || APage >= Count())
        return rects;
    const Page &p = GetPage(APage);
    const QPointF origin(p.LeftMargin * rpxUnitsPerMm, p.TopMargin * rpxUnitsPerMm);
    for (const auto &o : p.Objects)
        if (holdsText(*o, AText))
            rects.push_back(o->BoundsRect().translated(origin));
    return rects;
}

void TrpxPreparedPages::SetCurPage(int Value)
{
    if (FPages.empty())
        return;
    // With 5 pages, 9 becomes 4 and -3 becomes 0; with no pages the current page stays as it was.
    FCurPage = std::clamp(Value, 0, Count() - 1);
}

bool TrpxPreparedPages::AddPage(const TrpxReportPage &AFormat)
{
    // With 3 pages and page 1 current, apWriteOver moves to page 2 and keeps what it holds; from
    // the last page a new page is appended.
    if (FAddPageAction == apWriteOver && FCurPage + 1 < Count()) {
        ++FCurPage;
        return false;
    }
    auto page = std::make_unique<Page>();
    page->PaperWidth = AFormat.PaperWidth();
    page->PaperHeight = AFormat.PaperHeight();
    page->LeftMargin = AFormat.LeftMargin();
    page->TopMargin = AFormat.TopMargin();
    page->ContentWidth = AFormat.PrintableWidth();
    FPages.push_back(std::move(page));
    FCurPage = Count() - 1;
    return true;
}

TrpxView *TrpxPreparedPages::AddObject(const TrpxView *AObject, double ALeft, double ATop)
{
    if (FCurPage < 0)
        throw ERpxError(QStringLiteral("No page to add an object to"));
    auto *copy = dynamic_cast<TrpxView *>(rpx::CloneObject(AObject, nullptr));
    std::unique_ptr<TrpxView> owned(copy);
    if (!copy)
        throw ERpxError(QStringLiteral("Object class %1 is not visual").arg(AObject->ClassName()));
    copy->SetName(AObject->Name());
    copy->SetLeft(ALeft);
    copy->SetTop(ATop);
    AddOwnedObject(std::move(owned));
    // Visible inner objects follow as separate page objects at the outer place plus their own
    // offset: an outer object at (100, 50) with an inner one at Left 10, Top 5 gives (110, 55). A
    // hidden one is skipped with everything it holds.
    for (int i = 0; i < AObject->ObjectCount(); ++i)
        if (auto *inner = dynamic_cast<const TrpxView *>(AObject->Object(i)); inner && inner->Visible())
            AddObject(inner, ALeft + inner->Left(), ATop + inner->Top());
    return copy;
}

void TrpxPreparedPages::AddOwnedObject(std::unique_ptr<TrpxView> AObject)
{
    if (FCurPage < 0)
        throw ERpxError(QStringLiteral("No page to add an object to"));
    FPages[size_t(FCurPage)]->Objects.push_back(std::move(AObject));
}

TrpxPreparedPages::TMark TrpxPreparedPages::Mark(int AFrom) const
{
    // From is clamped to 0; Objects gets one count for each page from From to the last.
    TMark mark{std::max(0, AFrom), Count(), FCurPage, {}, FAddPageAction};
    for (int i = mark.From; i < Count(); ++i)
        mark.Objects.push_back(FPages[size_t(i)]->Objects.size());
    return mark;
}

void TrpxPreparedPages::TakeBack(const TMark &AMark)
{
    // Only shrinks: pages appended since the mark go, and each kept page is cut back to its
    // recorded count. For example, counts [4, 2] from page 1 leave page 1 with 4 objects and page
    // 2 with 2.
    if (Count() > AMark.Count)
        FPages.resize(size_t(AMark.Count));
    for (int i = AMark.From; i < Count(); ++i) {
        auto &objects = FPages[size_t(i)]->Objects;
        objects.resize(std::min(objects.size(), AMark.Objects[size_t(i - AMark.From)]));
    }
    FCurPage = std::min(AMark.CurPage, Count() - 1);
    FAddPageAction = AMark.Action;
}

void TrpxPreparedPages::PaintPage(int AIndex, QPainter &APainter, double AScale) const
{
    const Page &p = GetPage(AIndex);
    // The margins are scaled like the objects, so that positions count from the paper's corner.
    const double ox = p.LeftMargin * rpxUnitsPerMm * AScale;
    const double oy = p.TopMargin * rpxUnitsPerMm * AScale;
    for (const auto &o : p.Objects)
        if (o->Visible())
            o->Draw(APainter, AScale, AScale, ox, oy);
}
