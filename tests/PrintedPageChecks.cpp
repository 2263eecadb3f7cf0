/*
 * Checks a report's prepared pages against its design and the figures of its tables, and prints
 * generated templates to run those checks. TPrintWatch is installed over OnBeforePrint while a
 * report prepares, so that each cell a table makes carries its table's 1-based place in its Tag.
 * PageFaults then builds a map from view name to band and designed rectangle, and runs each check
 * in turn over the prepared pages, adding one line of text per fault. CheckTemplate prepares one
 * template on several papers, once more for comparison, and again from the bytes the designer
 * saved, comparing page descriptions line by line.
 */
#include "PrintedPageChecks.h"

#include "report/tvxpCrossView.h"

#include "slice/tvxSlice.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPage.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace {

// Two rectangles overlap when they share more than this each way, in report units.
constexpr double kTouch = 0.5;

// A number as the tables print an amount: thousands separated, two decimals.
const QRegularExpression kFigure(QStringLiteral("^-?[\\d,]*\\d\\.\\d\\d$"));

// Whether a notice of the report says that the object does not print, or not whole: what it
// misses then is no fault.
bool Said(const TrpxReport &report, const QString &name)
{
    // The name is escaped and held between word boundaries, so a notice naming "Memo10" does not
    // count for "Memo1".
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
    return std::any_of(report.Notices().begin(), report.Notices().end(), [&](const QString &notice) {
        return named.match(notice).hasMatch() && notice.contains(QStringLiteral("no se imprime"), Qt::CaseInsensitive);
    });
}

// Tables in the order AllObjects lists them; a table's index here plus one is the Tag that
// TPrintWatch gives its cells, so both must build this list the same way.
std::vector<TtvxpCrossView *> TablesOf(const TrpxReport &report)
{
    std::vector<TrpxComponent *> all;
    report.AllObjects(all);
    std::vector<TtvxpCrossView *> tables;
    for (TrpxComponent *o : all)
        if (auto *t = dynamic_cast<TtvxpCrossView *>(o))
            tables.push_back(t);
    return tables;
}

// A designed view of a band: where it lies in its band.
struct TDesigned {
    const TrpxBand *Band;
    QRectF Rect;
    bool Table;
};

// Keyed by view name: if two bands hold views of the same name, the view visited last is the one
// kept.
std::map<QString, TDesigned> DesignOf(const TrpxReport &report)
{
    std::map<QString, TDesigned> design;
    for (const TrpxReportPage *page : report.Pages())
        for (const TrpxBand *band : page->Bands())
            for (const TrpxView *v : band->Views())
                design[v->Name()] = {band, v->BoundsRect(), dynamic_cast<const TtvxpCrossView *>(v) != nullptr};
    return design;
}

// What a printed object is a copy of: a designed view by its name, else a table's cell by its Tag.
QString SourceOf(const TrpxView &object, const std::map<QString, TDesigned> &design,
                 const std::vector<TtvxpCrossView *> &tables)
{
    // A printed copy of a designed view keeps the view's name; cells a table makes are named
    // otherwise and are found through their Tag instead.
    if (design.count(object.Name()))
        return object.Name();
    // Tag 0 means no table was printing when the object was made; Tag 2 with three tables gives
    // tables[1].
    if (object.Tag() > 0 && size_t(object.Tag()) <= tables.size())
        return tables[size_t(object.Tag()) - 1]->Name();
    return object.Name();
}

// A null pointer, for an object with no designed view, counts as body content.
bool IsHeaderOrFooter(const TDesigned *designed)
{
    return designed && (designed->Band->Kind() == bkPageHeader || designed->Band->Kind() == bkPageFooter);
}

QString Where(int page, const TrpxView &object)
{
    const auto *memo = dynamic_cast<const TrpxMemoView *>(&object);
    // Pages are shown from 1; a memo is shown by its first 40 characters of text, any other view
    // by its name.
    return QStringLiteral("page %1: %2 \"%3\" at %4,%5 %6x%7")
        .arg(page + 1)
        .arg(object.ClassName(), memo ? memo->Text().left(40) : object.Name())
        .arg(object.Left(), 0, 'f', 1)
        .arg(object.Top(), 0, 'f', 1)
        .arg(object.Width(), 0, 'f', 1)
        .arg(object.Height(), 0, 'f', 1);
}

// A figure shows whole: on one line, every line inside its memo.
bool ShowsWholeFigure(const TrpxMemoView &memo)
{
    // Measured with a wrap width of 0 and a gap on each side, so a figure that only fits by
    // wrapping fails the width test.
    const double width = rpxTextSize(memo.Text(), memo.Font(), 0).width() + 2 * memo.GapX();
    return width <= memo.Width() + 0.5 && memo.ShowsWhole(memo.Text(), memo.Height());
}

void CheckPlaces(const TrpxReport &report, int page, const std::map<QString, TDesigned> &design,
                 const std::vector<TtvxpCrossView *> &tables, QStringList &faults)
{
    // Every page is held against the first report page's printable height and the engine's header
    // and footer heights.
    const TrpxPreparedPages::Page &p = report.PreparedPages().GetPage(page);
    TrpxReport &engineOwner = const_cast<TrpxReport &>(report);
    const TrpxEngine &engine = engineOwner.Engine();
    const double height = report.Pages().front()->PrintableHeight();
    const double headerBottom = engine.HeaderHeight(), footerTop = engine.PageHeight() - engine.FooterHeight();
    struct TPrinted {
        const TrpxView *Object;
        QString Source;
        const TDesigned *Designed;
    };
    std::vector<TPrinted> printed;
    for (const auto &o : p.Objects) {
        // Hidden or zero-sized objects take no room and are left out of every test below.
        if (!o->Visible() || o->Width() <= 0 || o->Height() <= 0)
            continue;
        const QString source = SourceOf(*o, design, tables);
        const auto found = design.find(source);
        printed.push_back({o.get(), source, found == design.end() ? nullptr : &found->second});
        const QRectF r = o->BoundsRect();
        // A margin of kTouch is allowed on each side: a right edge at ContentWidth + 0.4 passes,
        // one at ContentWidth + 0.6 fails.
        if (r.left() < -kTouch || r.top() < -kTouch || r.right() > p.ContentWidth + kTouch || r.bottom() > height + kTouch)
            faults << QStringLiteral("outside the printable area (%1 x %2): %3")
                          .arg(p.ContentWidth)
                          .arg(height)
                          .arg(Where(page, *o));
        else if (!IsHeaderOrFooter(printed.back().Designed) &&
                 (r.top() < headerBottom - kTouch || r.bottom() > footerTop + kTouch))
            faults << QStringLiteral("over the page header or footer (%1 to %2): %3")
                          .arg(headerBottom)
                          .arg(footerTop)
                          .arg(Where(page, *o));
    }
    // Once sorted by Top, the inner loop can stop at the first object starting below a's bottom,
    // since every later one starts lower.
    std::sort(printed.begin(), printed.end(),
              [](const TPrinted &a, const TPrinted &b) { return a.Object->Top() < b.Object->Top(); });
    for (size_t i = 0; i < printed.size(); ++i) {
        // Shrinking a by kTouch on each side lets neighbours touch: with a spanning 10 to 20, a
        // view starting at 19.6 does not count as overlapping.
        const QRectF a = printed[i].Object->BoundsRect().adjusted(kTouch, kTouch, -kTouch, -kTouch);
        for (size_t j = i + 1; j < printed.size() && printed[j].Object->Top() < a.bottom(); ++j) {
            if (!a.intersects(printed[j].Object->BoundsRect()))
                continue;
            // Overlaps are forgiven only between two designed, non-table views of one band whose
            // designed rectangles already intersect.
            const TDesigned *da = printed[i].Designed, *db = printed[j].Designed;
            // Views the design overlaps (no table's box counts: a table prints as big as it is).
            if (da && db && !da->Table && !db->Table && da->Band == db->Band && da->Rect.intersects(db->Rect))
                continue;
            faults << QStringLiteral("%1 (%2) over %3 (%4)")
                          .arg(Where(page, *printed[i].Object), printed[i].Source, Where(page, *printed[j].Object),
                               printed[j].Source);
        }
    }
}

// Each figure a table's slice holds must print exactly once among the memos that carry that
// table's Tag.
void CheckFigures(const TrpxReport &report, const std::vector<TtvxpCrossView *> &tables, QStringList &faults)
{
    for (size_t t = 0; t < tables.size(); ++t) {
        // A table named by a "no se imprime" notice is allowed to lose figures, so it is not
        // checked.
        if (Said(report, tables[t]->Name()))
            continue;
        // Counts go up per figure cell and down per printed memo; if the slice is inactive or has
        // no layout, nothing is counted up and every printed figure shows as extra.
        std::map<QString, int> count;
        TtvxSlice *slice = tables[t]->Slice();
        if (slice && slice->Active() && slice->HaveLayout()) {
            TtvxMeasureCell cell;
            for (int c = 0; c < slice->ColCount(); ++c)
                for (int r = 0; r < slice->RowCount(); ++r) {
                    slice->GetMeasureCell(c, r, cell);
                    // kFigure matches "-1,234.50" or "0.00", but not "1234.5" or blank cells, so
                    // only formatted amounts are counted.
                    if (kFigure.match(cell.StrValue).hasMatch())
                        ++count[cell.StrValue];
                }
        }
        for (int p = 0; p < report.PreparedPages().Count(); ++p)
            for (const auto &o : report.PreparedPages().GetPage(p).Objects) {
                const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
                if (!memo || !memo->Visible() || memo->Tag() != int(t) + 1 || !kFigure.match(memo->Text()).hasMatch())
                    continue;
                --count[memo->Text()];
                if (!ShowsWholeFigure(*memo))
                    faults << QStringLiteral("a figure of %1 cut short: %2").arg(tables[t]->Name(), Where(p, *memo));
            }
        // A count left at 1 means the figure printed once less than the slice holds it, -1 once
        // more.
        for (const auto &[text, n] : count)
            if (n != 0)
                faults << QStringLiteral("%1 prints %2 %3 times %4")
                              .arg(tables[t]->Name(), text)
                              .arg(std::abs(n))
                              .arg(n > 0 ? QStringLiteral("fewer") : QStringLiteral("more"));
    }
}

// Every memo that grows prints its whole text: each part shows every line it holds, and its
// last word prints.
void CheckGrowingMemos(const TrpxReport &report, const std::map<QString, TDesigned> &design, QStringList &faults)
{
    // A memo that grows may print in pieces over several pages; its pieces are joined by name,
    // each followed by a space, so a word is found wherever it fell.
    std::map<QString, QString> printed;
    for (int p = 0; p < report.PreparedPages().Count(); ++p)
        for (const auto &o : report.PreparedPages().GetPage(p).Objects) {
            const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
            if (!memo || !memo->Visible() || memo->StretchMode() == smDontStretch || !design.count(memo->Name()))
                continue;
            printed[memo->Name()] += memo->Text() + QLatin1Char(' ');
            if (!memo->ShowsWhole(memo->Text(), memo->Height()))
                faults << QStringLiteral("a memo that grows shows a part of its lines: %1").arg(Where(p, *memo));
        }
    // The design's memos, not the printed copies, supply the text whose last word must appear
    // somewhere in what printed.
    std::vector<TrpxComponent *> all;
    report.AllObjects(all);
    for (const TrpxComponent *o : all) {
        const auto *memo = dynamic_cast<const TrpxMemoView *>(o);
        // Memos named in a "no se imprime" notice are excused from printing their last word.
        if (!memo || memo->StretchMode() == smDontStretch || memo->Text().isEmpty() || Said(report, memo->Name()))
            continue;
        const QString last = memo->Text().split(QLatin1Char(' '), Qt::SkipEmptyParts).last();
        if (!printed[memo->Name()].contains(last))
            faults << QStringLiteral("%1 does not print its last word, %2").arg(memo->Name(), last);
    }
}

// The first copy of each designed view: its page and place.
struct TFirstCopy {
    int Page;
    const TrpxView *Copy;
};

// Walks the pages and their objects in order and keeps only the first visible copy of each
// designed name.
std::map<QString, TFirstCopy> FirstCopies(const TrpxReport &report, const std::map<QString, TDesigned> &design)
{
    std::map<QString, TFirstCopy> first;
    for (int p = 0; p < report.PreparedPages().Count(); ++p)
        for (const auto &o : report.PreparedPages().GetPage(p).Objects)
            if (o->Visible() && design.count(o->Name()) && !first.count(o->Name()))
                first[o->Name()] = {p, o.get()};
    return first;
}

// Nothing the design holds goes without a word: every view prints, and a memo cut at the
// paper's edge shows all its text, or a notice names it.
void CheckNothingLostUnsaid(const TrpxReport &report, const std::map<QString, TDesigned> &design,
                            const std::map<QString, TFirstCopy> &first, QStringList &faults)
{
    // Tables print through their cells, under other names, so they are left to CheckFigures.
    for (const auto &[name, d] : design) {
        const auto *view = dynamic_cast<const TrpxView *>(report.FindObject(name));
        // Hidden, empty-sized or announced views are not expected to print.
        if (d.Table || !view || !view->Visible() || d.Rect.width() <= 0 || d.Rect.height() <= 0 || Said(report, name))
            continue;
        if (!first.count(name))
            faults << QStringLiteral("%1 prints nowhere and no notice says why").arg(name);
    }
    // A copy narrower than its design by more than half a unit and within kTouch of either paper
    // edge was cut by the paper; it must still show its text unless a notice names it.
    for (int p = 0; p < report.PreparedPages().Count(); ++p) {
        const TrpxPreparedPages::Page &page = report.PreparedPages().GetPage(p);
        for (const auto &o : page.Objects) {
            const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
            const auto d = memo ? design.find(memo->Name()) : design.end();
            // Narrower than designed, against an edge of the paper.
            const bool cut = d != design.end() && memo->Width() < d->second.Rect.width() - 0.5 &&
                             (memo->Left() < kTouch || memo->Left() + memo->Width() > page.ContentWidth - kTouch);
            if (cut && memo->Visible() && !memo->ShowsAllText() && !Said(report, memo->Name()))
                faults << QStringLiteral("cut at the paper's edge without a notice: %1").arg(Where(p, *memo));
        }
    }
}

// Views side by side in the design (the same Top of one band) start on the same page at
// the same height.
void CheckSideBySide(const TrpxReport &report, const std::map<QString, TDesigned> &design,
                     const std::map<QString, TFirstCopy> &first, QStringList &faults)
{
    // Each unordered pair of designed views is checked once.
    for (auto a = design.begin(); a != design.end(); ++a)
        for (auto b = std::next(a); b != design.end(); ++b) {
            const TDesigned &da = a->second, &db = b->second;
            // Tops within 0.01 count as one row; the header/footer test only looks at the first
            // view, as both share a band.
            if (da.Table || db.Table || da.Band != db.Band || std::abs(da.Rect.top() - db.Rect.top()) >= 0.01 ||
                IsHeaderOrFooter(&da) || !first.count(a->first) || !first.count(b->first))
                continue;
            // Only first copies are compared, so views that repeat per record are matched on their
            // first appearance.
            const TFirstCopy &fa = first.at(a->first), &fb = first.at(b->first);
            if (fa.Page != fb.Page || std::abs(fa.Copy->Top() - fb.Copy->Top()) > kTouch)
                faults << QStringLiteral("side by side in the design, apart on the pages: %1 and %2")
                              .arg(Where(fa.Page, *fa.Copy), Where(fb.Page, *fb.Copy));
        }
}

// No page holds only the page header and footer, but the first of a report that prints nothing else.
void CheckNoBlankPage(const TrpxReport &report, const std::map<QString, TDesigned> &design, QStringList &faults)
{
    // Runs of pages with no body content are held until a body page follows; each is a fault then.
    std::vector<int> blank;
    for (int p = 0; p < report.PreparedPages().Count(); ++p) {
        bool body = false;
        for (const auto &o : report.PreparedPages().GetPage(p).Objects) {
            const auto d = design.find(o->Name());
            // A visible object with no designed view (such as a table's cell) counts as body
            // content.
            body = body || (o->Visible() && (d == design.end() || !IsHeaderOrFooter(&d->second)));
        }
        if (!body) {
            blank.push_back(p);
            continue;
        }
        for (int b : blank)
            faults << QStringLiteral("page %1 holds only the page header and footer").arg(b + 1);
        blank.clear();
    }
    // Trailing blank pages are faults except page 1: a report whose body prints nothing keeps one
    // page. Pages [blank, body, blank] give a fault for page 3 only; [blank] gives none.
    for (int b : blank)
        if (b > 0)
            faults << QStringLiteral("page %1 holds only the page header and footer").arg(b + 1);
}

} // namespace

// The previous handler is saved so that it still runs after each call and comes back when the
// watch goes.
TPrintWatch::TPrintWatch(TrpxReport &report) : report_(report), before_(report.OnBeforePrint)
{
    // The state lives in shared pointers captured by value, so every copy of the lambda shares one
    // current table.
    auto current = std::make_shared<int>(0);
    auto tables = std::make_shared<std::vector<TtvxpCrossView *>>(TablesOf(report));
    // The lambda captures this, so the watch must outlive the preparing it watches.
    report.OnBeforePrint = [this, current, tables](TrpxView *view) {
        // When a table begins to print, current becomes its place from 1 (0 if it is not among the
        // listed tables); objects printed after it take that number until another table starts.
        if (auto *table = dynamic_cast<TtvxpCrossView *>(view)) {
            const auto at = std::find(tables->begin(), tables->end(), table);
            *current = at == tables->end() ? 0 : int(at - tables->begin()) + 1;
        } else if (!view->Report()) {
            // Made by a table while it prints: not an object of the report.
            view->SetTag(*current);
        }
        if (before_)
            before_(view);
    };
}

// Puts back the handler the report had before the watch took its place.
TPrintWatch::~TPrintWatch()
{
    report_.OnBeforePrint = before_;
}

// Pages are checked one by one for placement first; the later checks look across all pages at
// once.
QStringList PageFaults(const TrpxReport &report)
{
    QStringList faults;
    const std::map<QString, TDesigned> design = DesignOf(report);
    const std::vector<TtvxpCrossView *> tables = TablesOf(report);
    for (int p = 0; p < report.PreparedPages().Count(); ++p)
        CheckPlaces(report, p, design, tables, faults);
    CheckFigures(report, tables, faults);
    CheckGrowingMemos(report, design, faults);
    // First copies are computed once and shared by the two checks that need them.
    const std::map<QString, TFirstCopy> first = FirstCopies(report, design);
    CheckNothingLostUnsaid(report, design, first, faults);
    CheckSideBySide(report, design, first, faults);
    CheckNoBlankPage(report, design, faults);
    return faults;
}

// Equal lists mean the same visible objects, in the same order, with the same place, size and
// leading text.
QStringList DescribePages(const TrpxReport &report)
{
    QStringList lines;
    for (int p = 0; p < report.PreparedPages().Count(); ++p)
        for (const auto &o : report.PreparedPages().GetPage(p).Objects)
            if (o->Visible())
                lines << Where(p, *o);
    return lines;
}

// The watch lives only while Prepare runs; it goes at the end of the try block, or while an
// Exception unwinds, and the old handler comes back either way.
QString PrepareTemplate(TrpxReport &report, const QByteArray &bytes, const TPaperSize &paper)
{
    try {
        report.LoadFromBytes(bytes);
        report.Pages().front()->SetPaperSize(paper.Width, paper.Height);
        TPrintWatch watch(report);
        report.Prepare();
    } catch (const Exception &e) {
        return e.Message;
    }
    return QString();
}

// A non-negative paper indexes TemplatePapers(); any negative value uses the size the description
// gives.
QString PrepareTemplate(TrpxReport &report, const QByteArray &bytes, const TTemplateLayout &layout, int paper)
{
    return PrepareTemplate(report, bytes,
                           paper >= 0
                               ? TemplatePapers()[size_t(paper)]
                               : TPaperSize{QStringLiteral("its own paper"), layout.PaperWidth, layout.PaperHeight});
}

namespace {

// The template as the designer saves it after opening it and showing its page.
QByteArray ThroughTheDesigner(const QByteArray &bytes)
{
    // The file sits in a temporary folder that is removed when the function returns, after it has
    // been read.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("diseñado.rp3"));
    TrpxReport report;
    report.LoadFromBytes(bytes);
    {
        // The inner scope closes the designer form before the saved file is opened and read.
        TrpxDesigner settings;
        TrpxDesignerForm form(report, settings);
        // Grabbing renders the form, so its page is shown before it saves.
        form.grab();
        if (!form.SaveTo(file))
            return QByteArray();
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Each fault is prefixed with the paper's name and size, so results from different papers can be
// told apart.
TTemplateCheck CheckTemplate(const TTemplateLayout &layout, const TCheckOptions &options)
{
    TTemplateCheck check;
    const QByteArray bytes = MakeTemplate(layout);
    // Empty both when the designer is not asked for and when it failed to save; only the second is
    // a fault.
    const QByteArray designed = options.ThroughDesigner ? ThroughTheDesigner(bytes) : QByteArray();
    if (options.ThroughDesigner && designed.isEmpty())
        check.Faults << QStringLiteral("the designer did not save the template");
    std::vector<TPaperSize> papers;
    for (int p : layout.Papers)
        papers.push_back(TemplatePapers()[size_t(p)]);
    if (layout.PaperWidth > 0)
        papers.push_back({QStringLiteral("its own paper"), layout.PaperWidth, layout.PaperHeight});
    // The cut to options.Papers happens before the narrower paper is added, so that paper is
    // always checked when asked for.
    if (options.Papers > 0 && int(papers.size()) > options.Papers)
        papers.resize(size_t(options.Papers));
    if (options.Narrower)
        papers.push_back(NarrowerPaper(layout));
    for (const TPaperSize &paper : papers) {
        const QString name = QStringLiteral("%1 (%2 x %3 mm)").arg(paper.Name).arg(paper.Width).arg(paper.Height);
        TrpxReport report;
        if (const QString error = PrepareTemplate(report, bytes, paper); !error.isEmpty()) {
            check.Faults << QStringLiteral("on %1: %2").arg(name, error);
            continue;
        }
        for (const QString &f : PageFaults(report))
            check.Faults << QStringLiteral("on %1: %2").arg(name, f);
        // Pages counts only the first print on each paper.
        check.Pages += report.PreparedPages().Count();
        const QStringList pages = DescribePages(report);
        if (options.PrintTwice) {
            TrpxReport again;
            // An error from the second preparing is not reported itself; it shows as differing
            // pages.
            PrepareTemplate(again, bytes, paper);
            if (DescribePages(again) != pages)
                check.Faults << QStringLiteral("on %1: a second print differs").arg(name);
        }
        if (designed.isEmpty())
            continue;
        TrpxReport saved;
        if (const QString error = PrepareTemplate(saved, designed, paper); !error.isEmpty())
            check.Faults << QStringLiteral("on %1, after the designer saved it: %2").arg(name, error);
        else if (saved.Notices() != report.Notices())
            check.Faults << QStringLiteral("on %1, after the designer saved it other notices: %2 instead of %3")
                                .arg(name, saved.Notices().join(QLatin1Char('|')),
                                     report.Notices().join(QLatin1Char('|')));
        else if (const QStringList after = DescribePages(saved); after != pages) {
            // Only the first differing line is reported: pages ["a","b"] against after ["a"] stop
            // at i = 1 and report "nothing instead of b".
            int i = 0;
            while (i < pages.size() && i < after.size() && pages[i] == after[i])
                ++i;
            const QString nothing = QStringLiteral("nothing");
            check.Faults << QStringLiteral("on %1, after the designer saved it the pages differ: %2 instead of %3")
                                .arg(name, i < after.size() ? after[i] : nothing, i < pages.size() ? pages[i] : nothing);
        }
    }
    return check;
}
