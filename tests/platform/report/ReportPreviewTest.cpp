// The preview's page viewer: "Buscar" shows the page that holds a text with the
// memos holding it marked, and only those.
#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/PreparedPages.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportPreview.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Two pages of one memo each, a hidden memo on the first holding the text sought too.
struct TwoPages {
    TrpxReport Report;

    TwoPages()
    {
        auto *page = new TrpxReportPage(&Report);
        auto *data = new TrpxBand(page, bkMasterData);
        data->SetHeight(600);
        data->SetRowCount(2);
        auto *memo = new TrpxMemoView(data);
        memo->SetBounds(40, 100, 300, 40);
        memo->SetText(QStringLiteral("Ventas de [Page#]"));
        auto *hidden = new TrpxMemoView(data);
        hidden->SetBounds(40, 300, 300, 40);
        hidden->SetText(QStringLiteral("ventas 2"));
        hidden->SetVisible(false);
        Report.Prepare();
    }
};

// The pixel of the page image at a point of the paper in report units.
QColor pixelAt(const TrpxPageView &AView, QPointF APaper)
{
    const QImage image = qobject_cast<QLabel *>(AView.widget())->pixmap().toImage();
    return image.pixelColor((APaper * AView.Zoom()).toPoint());
}

} // namespace

TEST(ReportPreview, TheFoundTextIsMarkedOnItsPage)
{
    TwoPages r;
    const TrpxPreparedPages &pages = r.Report.PreparedPages();
    ASSERT_EQ(pages.Count(), 2);
    // The hidden memo is neither found nor marked.
    EXPECT_EQ(pages.FindText(QStringLiteral("VENTAS DE 2"), 0), 1);
    EXPECT_EQ(pages.FindText(QStringLiteral("ventas 2"), 0), -1);
    const std::vector<QRectF> rects = pages.TextRects(1, QStringLiteral("ventas de 2"));
    ASSERT_EQ(rects.size(), 1u);
    const double margin = 10 * rpxUnitsPerMm;
    EXPECT_EQ(rects.front(), QRectF(40 + margin, 100 + margin, 300, 40));
    EXPECT_TRUE(pages.TextRects(0, QStringLiteral("ventas de 2")).empty());
    EXPECT_TRUE(pages.TextRects(0, QString()).empty());

    for (double zoom : {1.0, 1.5625}) {
        TrpxPageView view(r.Report);
        view.SetZoom(zoom);
        const QPointF inside = rects.front().topLeft() + QPointF(150, 3);
        ASSERT_EQ(pixelAt(view, inside), QColor(Qt::white));
        view.ShowFound(1, QStringLiteral("ventas de 2"));
        EXPECT_EQ(view.CurrentPage(), 1);
        const QColor marked = pixelAt(view, inside);
        EXPECT_GT(marked.red(), 200) << zoom;
        EXPECT_LT(marked.blue(), 200) << zoom;
        EXPECT_EQ(pixelAt(view, rects.front().topLeft() + QPointF(150, 60)), QColor(Qt::white));
        // The marks follow the text: none on the page without it, again on its own.
        view.ShowPage(0);
        EXPECT_EQ(pixelAt(view, inside), QColor(Qt::white));
        view.ShowPage(1);
        EXPECT_EQ(pixelAt(view, inside), marked);
    }
}
