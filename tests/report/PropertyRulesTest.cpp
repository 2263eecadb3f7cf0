// The numeric properties the designer's inspector lists for the objects of a template
// (page, bands, memo, picture, cross-tab and its templates, chart): a value the report
// reader refuses, the inspector and code refuse too, before the object takes it. The
// inspector then shows the value kept, and the template saved afterwards holds the bytes
// it held before and opens again; a value at the edge of a rule is taken by all three.
// So for names, links by name, the tags of the objects in a cross-tab's templates, band
// kinds and a cross-tab's size settings; what the inspector takes (chart events and
// procedures or data sets that point nowhere too) opens in the reader and the designer and
// prints, saying what it left out.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/PictureView.h"
#include "platform/report/PropertyEditor.h"
#include "platform/report/ReportDesigner.h"

#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray fileBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The template with the attribute AProperty of the object named AObject set to AValue as
// text; an object inside a cross-tab's templates is found inside its "Memos" value.
QByteArray withAttribute(const QByteArray &ATemplate, const QString &AObject, const QString &AProperty,
                         const QString &AValue)
{
    QString text = QString::fromUtf8(ATemplate);
    const QRegularExpression element(QStringLiteral("<object [^>]*name=\"%1\"[^>]*>").arg(AObject));
    const QRegularExpressionMatch found = element.match(text);
    if (!found.hasMatch()) {
        // A template of a cross-tab, or an object in one: in its table's "Memos" value, base64
        // in the report file.
        const QRegularExpression memos(QStringLiteral("(<value name=\"Memos\">)([^<]*)(</value>)"));
        for (auto it = memos.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch value = it.next();
            const QByteArray bytes = QByteArray::fromBase64(value.captured(2).toLatin1());
            if (!element.match(QString::fromUtf8(bytes)).hasMatch())
                continue;
            const QByteArray inner = withAttribute(bytes, AObject, AProperty, AValue);
            text.replace(value.capturedStart(2), value.capturedLength(2), QString::fromLatin1(inner.toBase64()));
            return text.toUtf8();
        }
        return ATemplate;
    }
    QString tag = found.captured(0);
    // The name is the element's "name"; other properties are attributes of their own name.
    const QString attribute = AProperty == QLatin1String("Name") ? QStringLiteral("name") : AProperty;
    const QRegularExpression present(QStringLiteral(" %1=\"[^\"]*\"").arg(QRegularExpression::escape(attribute)));
    // Characters below U+0020 and U+FFFE as references: what was typed, as far as XML holds it.
    QString value;
    for (const QChar c : AValue.toHtmlEscaped())
        value += c.unicode() < 0x20 || c.unicode() == 0xFFFE ? QStringLiteral("&#%1;").arg(c.unicode()) : QString(c);
    const QString written = QStringLiteral(" %1=\"%2\"").arg(attribute, value);
    // A property left at its default (a size setting never set) is not written: it is added.
    if (tag.contains(present))
        tag.replace(present, written);
    else
        tag.insert(tag.size() - (tag.endsWith(QLatin1String("/>")) ? 2 : 1), written);
    text.replace(found.capturedStart(0), found.capturedLength(0), tag);
    return text.toUtf8();
}

// A value typed in the inspector for a property of an object, whether every setter takes
// it, and the same value set by code (none where the property's type cannot hold it).
using CodeSetter = std::function<void(TrpxComponent &)>;
struct PropertyCase {
    const char *Property, *Value;
    bool Held;
    CodeSetter ByCode;
};

template <class T, class F>
CodeSetter byCode(F ASet)
{
    return [ASet](TrpxComponent &AObject) { ASet(dynamic_cast<T &>(AObject)); };
}

CodeSetter frameBy(std::function<void(TrpxFrame &)> AChange)
{
    return byCode<TrpxView>([AChange](TrpxView &AView) {
        TrpxFrame frame = AView.Frame();
        AChange(frame);
        AView.SetFrame(frame);
    });
}

// What every view of a template lists: its place, anchors, look and frame.
std::vector<PropertyCase> viewCases()
{
    return {
        {"Tag", "2147483648", false, {}},
        {"Left", "1e10", false, byCode<TrpxView>([](TrpxView &v) { v.SetLeft(1e10); })},
        {"Top", "nan", false, byCode<TrpxView>([](TrpxView &v) { v.SetTop(qQNaN()); })},
        {"Width", "-2e9", false, byCode<TrpxView>([](TrpxView &v) { v.SetWidth(-2e9); })},
        {"Height", "inf", false, byCode<TrpxView>([](TrpxView &v) { v.SetHeight(qInf()); })},
        {"Anchors", "0", false, byCode<TrpxView>([](TrpxView &v) { v.SetAnchors(0); })},
        {"Anchors", "4", false, byCode<TrpxView>([](TrpxView &v) { v.SetAnchors(4); })},
        {"Color", "4294967296", false, {}},
        {"Frame.Typ", "16", false, frameBy([](TrpxFrame &f) { f.Typ = 16; })},
        {"Frame.Typ", "-1", false, {}},
        {"Frame.Color", "-2147483649", false, {}},
        {"Frame.Width", "200", false, frameBy([](TrpxFrame &f) { f.Width = 200; })},
        {"Frame.Width", "-1", false, frameBy([](TrpxFrame &f) { f.Width = -1; })},
        {"Frame.Style", "2", false, frameBy([](TrpxFrame &f) { f.Style = TrpxFrameStyle(2); })},
        {"Restrictions", "2147483648", false, {}},
        {"Anchors", "3", true, byCode<TrpxView>([](TrpxView &v) { v.SetAnchors(3); })},
        {"Frame.Width", "100", true, frameBy([](TrpxFrame &f) { f.Width = 100; })},
    };
}

std::vector<PropertyCase> memoCases()
{
    return {
        // The font is the graphics layer's, shared with the grids: code sets its height
        // there, unchecked; the reader and the inspector hold it to the memo's rule.
        {"Font.Height", "600", false, {}},
        {"Font.Height", "-501", false, {}},
        {"Font.Style", "2147483648", false, {}},
        {"Font.Color", "4294967296", false, {}},
        {"HAlign", "4", false, {}},
        {"VAlign", "3", false, {}},
        {"StretchMode", "3", false, {}},
        {"GapX", "5000", false, byCode<TrpxMemoView>([](TrpxMemoView &m) { m.SetGapX(5000); })},
        {"GapX", "-1", false, byCode<TrpxMemoView>([](TrpxMemoView &m) { m.SetGapX(-1); })},
        {"GapY", "1000.5", false, byCode<TrpxMemoView>([](TrpxMemoView &m) { m.SetGapY(1000.5); })},
        {"Rotation", "2147483648", false, {}},
        {"GapX", "1000", true, byCode<TrpxMemoView>([](TrpxMemoView &m) { m.SetGapX(1000); })},
    };
}

std::vector<PropertyCase> bandCases()
{
    return {
        {"Kind", "6", false, {}},
        {"RowCount", "20000", false, byCode<TrpxBand>([](TrpxBand &b) { b.SetRowCount(20000); })},
        {"RowCount", "-1", false, byCode<TrpxBand>([](TrpxBand &b) { b.SetRowCount(-1); })},
        {"RowCount", "10000", true, byCode<TrpxBand>([](TrpxBand &b) { b.SetRowCount(10000); })},
    };
}

std::vector<PropertyCase> crossCases()
{
    auto sizes = [](auto ASet) {
        return byCode<TtvxpCrossView>([ASet](TtvxpCrossView &c) { ASet(*c.PaintSizes()); });
    };
    return {
        {"GapX", "500", false, byCode<TtvxpCrossView>([](TtvxpCrossView &c) { c.SetGapX(500); })},
        {"GapX", "-1", false, byCode<TtvxpCrossView>([](TtvxpCrossView &c) { c.SetGapX(-1); })},
        {"GapY", "101", false, byCode<TtvxpCrossView>([](TtvxpCrossView &c) { c.SetGapY(101); })},
        {"NextCrossGap", "-150", false,
         byCode<TtvxpCrossView>([](TtvxpCrossView &c) { c.SetNextCrossGap(-150); })},
        {"PaintSizes.AutoSizeStyle", "6", false, {}},
        {"PaintSizes.MaxColWidth", "0", false, sizes([](TtvxpCrossPaintSizes &s) { s.SetMaxColWidth(0); })},
        {"PaintSizes.DefaultRowHeight", "10001", false,
         sizes([](TtvxpCrossPaintSizes &s) { s.SetDefaultRowHeight(10001); })},
        {"PaintSizes.DefaultColWidth", "-5", false,
         sizes([](TtvxpCrossPaintSizes &s) { s.SetDefaultColWidth(-5); })},
        {"GapX", "100", true, byCode<TtvxpCrossView>([](TtvxpCrossView &c) { c.SetGapX(100); })},
        {"NextCrossGap", "0", true, byCode<TtvxpCrossView>([](TtvxpCrossView &c) { c.SetNextCrossGap(0); })},
    };
}

std::vector<PropertyCase> pageCases()
{
    auto format = [](auto AChange) {
        return byCode<TrpxReportPage>([AChange](TrpxReportPage &p) {
            TrpxPageFormat f = p.Format();
            AChange(f);
            p.SetFormat(f);
        });
    };
    return {
        {"Tag", "2147483648", false, {}},
        {"PaperWidth", "5", false, format([](TrpxPageFormat &f) { f.PaperWidth = 5; })},
        {"PaperHeight", "3000", false, format([](TrpxPageFormat &f) { f.PaperHeight = 3000; })},
        {"LeftMargin", "190", false, format([](TrpxPageFormat &f) { f.LeftMargin = 190; })},
        {"TopMargin", "-5", false, format([](TrpxPageFormat &f) { f.TopMargin = -5; })},
        {"RightMargin", "-0.1", false, format([](TrpxPageFormat &f) { f.RightMargin = -0.1; })},
        {"BottomMargin", "277", false, format([](TrpxPageFormat &f) { f.BottomMargin = 277; })},
    };
}

// The cases of an object by what it is.
std::vector<PropertyCase> casesFor(const TrpxComponent &AObject)
{
    if (dynamic_cast<const TrpxReportPage *>(&AObject))
        return pageCases();
    std::vector<PropertyCase> cases = viewCases();
    const auto add = [&](const std::vector<PropertyCase> &AMore) {
        cases.insert(cases.end(), AMore.begin(), AMore.end());
    };
    if (dynamic_cast<const TrpxBand *>(&AObject))
        add(bandCases());
    if (dynamic_cast<const TrpxMemoView *>(&AObject))
        add(memoCases());
    if (dynamic_cast<const TtvxpMemoView *>(&AObject))
        add({{"GradientDirection", "14", false, {}}, {"GradientColor", "4294967296", false, {}}});
    if (dynamic_cast<const TtvxpCrossView *>(&AObject))
        add(crossCases());
    return cases;
}

// A template opened in the designer; its objects found by name as the inspector lists them
// (a cross-tab's templates and the objects in them, as last drawn, too).
struct DesignedTemplate {
    TrpxReport Report;
    TrpxDesigner Settings;
    std::unique_ptr<TrpxDesignerForm> Form;

    // A memo "Memo1" and a picture "Picture1" on the band.
    static void AddMemoAndPicture(TrpxBand &ABand)
    {
        auto *memo = new TrpxMemoView(&ABand);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(0, 0, 200, 20);
        auto *picture = new TrpxPictureView(&ABand);
        picture->SetName(QStringLiteral("Picture1"));
        picture->SetBounds(210, 0, 40, 40);
    }
    // Saves AMade to AFile and opens what it saved in the designer.
    void Open(const TrpxReport &AMade, const QString &AFile)
    {
        QFile f(AFile);
        f.open(QIODevice::WriteOnly);
        f.write(AMade.SaveToBytes());
        f.close();
        Report.LoadFromFile(AFile);
        Form = std::make_unique<TrpxDesignerForm>(Report, Settings);
    }
    TrpxObjectInspector &Inspector() const { return *Form->Inspector(); }
    TrpxComponent *Find(const QString &AName) const { return findIn(Report, AName); }
    static TrpxComponent *findIn(const TrpxReport &AReport, const QString &AName)
    {
        if (TrpxComponent *object = AReport.FindObject(AName))
            return object;
        std::vector<TrpxComponent *> all;
        AReport.AllObjects(all);
        for (TrpxComponent *o : all)
            if (auto *cross = dynamic_cast<TtvxpCrossView *>(o))
                for (TrpxView *part : cross->GetContainerObjects())
                    if (part->Name() == AName)
                        return part;
        return nullptr;
    }
    QString Shown(const QString &AProperty) const
    {
        const int row = Inspector().RowOf(AProperty);
        return row < 0 ? QString() : Inspector().Table()->item(row, 1)->text();
    }
};

// A template with one object of each kind, saved, opened in the designer and drawn (so
// that the inspector lists the cross-tab's templates too).
struct OpenedTemplate : DesignedTemplate {
    FixedClock Clock;
    SharedCubeReport Made;
    QString File = Made.Sales.Dir.filePath(QStringLiteral("plantilla.rp3"));

    OpenedTemplate()
    {
        AddMemoAndPicture(*Made.Title);
        // Sizes of its own, which the inspector lists once they are set.
        Made.Cross->PaintSizes()->SetDefaultRowHeight(20);
        Open(Made.Report, File);
        Form->DesignPage(0)->grab();
    }
};

} // namespace

TEST(PropertyRules, AValueOneSetterRefusesNoneTakesAndTheTemplateStillOpens)
{
    OpenedTemplate t;
    RecordedMessages dialogs;
    const std::vector<const char *> objects = {"Page1",  "Title1", "Data1",         "Summary1", "Memo1",
                                               "Picture1", "Cross1", "Cross1Cell0_0", "Chart1"};
    // A change made since the template was opened, kept through every refusal below.
    t.Inspector().SetObject(t.Report.FindObject(QStringLiteral("Memo1")));
    ASSERT_TRUE(t.Inspector().SetPropertyValue(QStringLiteral("Text"), QStringLiteral("Hecho antes")));
    ASSERT_TRUE(t.Form->SaveTo(t.File));
    QByteArray saved = fileBytes(t.File);
    int refused = 0, held = 0;
    for (const char *name : objects) {
        TrpxObjectInspector &inspector = t.Inspector();
        TrpxComponent *object = t.Find(QLatin1String(name));
        ASSERT_NE(object, nullptr) << name;
        const std::vector<PropertyCase> cases = casesFor(*object);
        inspector.SetObject(object);
        ASSERT_EQ(inspector.Object(), object) << name;
        const int rows = inspector.Table()->rowCount();

        // Every numeric property the inspector lists has a value refused (a memo's text is
        // text, also where it shows a number).
        for (const auto &[property, text] : rpx::ReadProperties(*object)) {
            bool number = false;
            text.toDouble(&number);
            if (!number || inspector.RowOf(property) < 0 || property == QLatin1String("Text"))
                continue;
            EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const PropertyCase &c) {
                return !c.Held && property == QLatin1String(c.Property);
            }))
                << name << " " << property.toStdString();
        }

        for (const PropertyCase &c : cases) {
            const QString property = QLatin1String(c.Property), value = QLatin1String(c.Value);
            SCOPED_TRACE(std::string(name) + " " + c.Property + " " + c.Value);
            const QString kept = t.Shown(property);
            dialogs.Messages.clear();
            EXPECT_EQ(inspector.SetPropertyValue(property, value), c.Held);
            EXPECT_EQ(inspector.Table()->rowCount(), rows);
            if (c.Held) {
                ++held;
                EXPECT_TRUE(dialogs.Messages.isEmpty());
                if (c.ByCode) {
                    EXPECT_NO_THROW(c.ByCode(*object));
                }
                EXPECT_EQ(t.Shown(property), value);
                ASSERT_TRUE(t.Form->SaveTo(t.File));
                saved = fileBytes(t.File);
                TrpxReport again;
                EXPECT_NO_THROW(again.LoadFromFile(t.File));
                continue;
            }
            ++refused;
            // The inspector says why and shows the value kept.
            ASSERT_EQ(dialogs.Messages.size(), 1);
            const QString why = dialogs.Messages.front();
            EXPECT_EQ(t.Shown(property), kept);
            // Code is refused by the same rule: in the same words, where the inspector read a
            // number and its rule refused it; else the value is no number a template holds.
            if (c.ByCode) {
                const QRegularExpression unread(QStringLiteral(": debe ser un (número|color)"));
                const bool read = !unread.match(why).hasMatch();
                try {
                    c.ByCode(*object);
                    ADD_FAILURE() << "taken by code";
                } catch (const ERpxError &e) {
                    if (read)
                        EXPECT_EQ(e.Message, why);
                    else
                        EXPECT_TRUE(e.Message.contains(property)) << e.Message.toStdString();
                }
            }
            // Neither changed anything: the template saves to the bytes it held, and opens.
            ASSERT_TRUE(t.Form->SaveTo(t.File)) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(fileBytes(t.File), saved);
            TrpxReport again;
            EXPECT_NO_THROW(again.LoadFromFile(t.File));
            // The reader refuses the value in a template with the inspector's words.
            try {
                again.LoadFromBytes(withAttribute(saved, QLatin1String(name), property, value));
                ADD_FAILURE() << "taken by the reader";
            } catch (const ERpxError &e) {
                EXPECT_TRUE(e.Message.startsWith(QStringLiteral("El archivo no es un reporte válido (línea ")))
                    << e.Message.toStdString();
                EXPECT_TRUE(e.Message.endsWith(QStringLiteral("): ") + why)) << e.Message.toStdString();
            }
        }
    }
    EXPECT_EQ(refused, 168);
    EXPECT_EQ(held, 23);
    // What was made since opening is all there.
    TrpxReport again;
    again.LoadFromFile(t.File);
    const auto *memo = dynamic_cast<TrpxMemoView *>(again.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("Hecho antes"));
    EXPECT_EQ(memo->GapX(), 1000);
    EXPECT_EQ(dynamic_cast<TrpxBand *>(again.FindObject(QStringLiteral("Data1")))->RowCount(), 10000);
    EXPECT_EQ(dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")))->GapX(), 100);
}

// --- names, links, events, tags in templates, band kinds and size settings ---

namespace {

// Answers the designer's "Abrir..." with a file and records the messages it shows.
struct OpenedAndTold : TDialogService {
    QString File;
    QStringList Messages;
    OpenedAndTold() { SetDialogService(this); }
    ~OpenedAndTold() override { SetDialogService(nullptr); }
    bool OpenDialog(TFileDialogRequest &ARequest) override
    {
        ARequest.FileName = File;
        return true;
    }
    int MessageDlg(const QString &AText, TMsgDlgType, TMsgDlgButtons) override
    {
        Messages << AText;
        return mrOk;
    }
};

// A saved template opened as a user opens it, by the designer's "Abrir...": what the
// designer says is in ADialogs.
struct ReopenedInDesigner {
    TrpxReport Report;
    TrpxDesignerForm Form;
    ReopenedInDesigner(const TrpxDesigner &ASettings, OpenedAndTold &ADialogs, const QString &AFile)
        : Form(Report, ASettings)
    {
        ADialogs.Messages.clear();
        ADialogs.File = AFile;
        Form.OpenClick();
    }
};

// The chart events note that they ran; the summary memo prints what they noted.
const char kEventsScript[] =
    "var\n  Visto: string;\n"
    "procedure Llena(Sender: TtvxCustomChart);\nbegin\n  Visto := Visto + 'llena ';\nend;\n"
    "procedure ElegirSerie(Sender: TtvxCustomChart; ASeriesIndex: integer; ASeriesTitle: string;\n"
    "  var ASeriesType: TtvxSeriesType);\nbegin\n  Visto := Visto + 'clase ';\nend;\n"
    "procedure Creada(Sender: TtvxCustomChart; AChartSeries: TChartSeries);\nbegin\n"
    "  Visto := Visto + 'serie ';\nend;\n"
    "procedure Resumen(Sender: TrpxComponent);\nbegin\n  TrpxMemoView(Sender).Text := 'Visto: ' + Visto;\nend;\n";

// A template of every link: Cross1 and Chart1 on Cube1, Cross2 and Chart2 on Cube2, ChartP
// on the application's chart provider, a page header and footer, the summary memo Resumen1
// that prints what the chart events noted, and two memos dropped into Cross2's first cell
// template (Cross2Object1 and Cross2Object2). Saved, read back and opened in the designer.
struct LinkedTemplate : DesignedTemplate {
    FixedClock Clock;
    SalesSlice Application{3, 4};
    std::unique_ptr<TToolProviders> Providers;
    SharedCubeReport Made;
    QString File = Made.Sales.Dir.filePath(QStringLiteral("enlaces.rp3"));

    LinkedTemplate()
    {
        Application.Layout({"Customer"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
        Providers = std::make_unique<TToolProviders>(&Application.Slice);
        // Below the first table as the designer draws it.
        Made.FeedCube2().first->SetTop(300);
        AddMemoAndPicture(*Made.Title);
        for (const auto &[kind, name] : {std::pair{bkPageHeader, "Header1"}, std::pair{bkPageFooter, "Footer1"}}) {
            auto *band = new TrpxBand(Made.Page, kind);
            band->SetName(QLatin1String(name));
            band->SetHeight(20);
            auto *number = new TrpxMemoView(band);
            number->SetName(QLatin1String(name) + QStringLiteral("Memo"));
            number->SetBounds(0, 0, 200, 20);
            number->SetText(QStringLiteral("Página [Page#]"));
        }
        auto *chart = new TtvxpChartView(Made.Summary);
        chart->SetName(QStringLiteral("ChartP"));
        chart->SetBounds(0, 260, 300, 150);
        chart->SettvxpChartProviderName(QStringLiteral("tvxpChartProvider1"));
        auto *summary = new TrpxMemoView(Made.Summary);
        summary->SetName(QStringLiteral("Resumen1"));
        summary->SetBounds(0, 420, 400, 20);
        summary->SetOnBeforePrint(QStringLiteral("Resumen"));
        Made.Report.SetScriptText(QLatin1String(kEventsScript));
        Open(Made.Report, File);
        TrpxDesignerPage &page = *Form->DesignPage(0);
        page.grab();
        auto *band = dynamic_cast<TrpxBand *>(Report.FindObject(QStringLiteral("Data1")));
        const TtvxpMemoView *cell =
            dynamic_cast<TtvxpCrossView &>(*Report.FindObject(QStringLiteral("Cross2"))).GetCellMemos(0);
        for (double dx : {2.0, 12.0})
            page.InsertObject(QStringLiteral("TrpxMemoView"), band,
                              page.ToBand(band, page.ObjectRect(cell).topLeft() + QPointF(dx, 2)));
        Form->SaveTo(File);
    }
};

// Every text printed, page by page.
QStringList printedTexts(const TrpxReport &AReport)
{
    QStringList out;
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Visible())
                out << m->Text();
    return out;
}

// What the summary memo printed of the chart events.
QString noted(const TrpxReport &AReport)
{
    const QStringList printed = printedTexts(AReport).filter(QRegularExpression(QStringLiteral("^Visto:")));
    return printed.value(0);
}

QString leftOut(const char *AObject, const char *AEvent, const char *AProcedure)
{
    return QStringLiteral("%1 nombra en %2 el procedimiento %3, que el script del reporte no tiene: se imprime "
                          "sin él.")
        .arg(QLatin1String(AObject), QLatin1String(AEvent), QLatin1String(AProcedure));
}

template <class T>
T &objectOf(const TrpxReport &AReport, const QString &AName)
{
    return dynamic_cast<T &>(*DesignedTemplate::findIn(AReport, AName));
}

// A value typed in the inspector for a property of an object of the linked template. Refused:
// the start of the inspector's message, which the reader's, in a file holding the value,
// holds too (or ReaderSaid, where the reader tells what it could not find in its own words;
// a file cannot hold a character the inspector refuses for that reason: the reader finds no
// XML there). Taken: what the print of the template read back says it left out, and what it
// shows.
using PrintedCheck = std::function<void(const TrpxReport &)>;
struct LinkCase {
    const char *Object, *Property;
    QString Value;
    const char *Refused = nullptr;
    QStringList Notices = {};
    PrintedCheck Printed = {};
    QString ReaderSaid = {};
};

LinkCase refusedCase(const char *AObject, const char *AProperty, const QString &AValue, const char *ASaid)
{
    return {AObject, AProperty, AValue, ASaid};
}

// A link the inspector refuses with the names it may take; the reader, naming the object.
LinkCase linkRefused(const char *AObject, const char *AProperty, const char *AValue, const char *ASaid)
{
    LinkCase c = refusedCase(AObject, AProperty, QLatin1String(AValue), ASaid);
    c.ReaderSaid = QStringLiteral("La propiedad %1 no acepta '%2': no nombra un objeto del reporte que %3 pueda "
                                  "tomar.")
                       .arg(QLatin1String(AProperty), QLatin1String(AValue), QLatin1String(AObject));
    return c;
}

LinkCase takenCase(const char *AObject, const char *AProperty, const QString &AValue, PrintedCheck APrinted,
                   QStringList ANotices = {})
{
    return {AObject, AProperty, AValue, nullptr, std::move(ANotices), std::move(APrinted)};
}

// Taken, and left out of the print with a notice.
LinkCase leftOutCase(const char *AObject, const char *AProperty, PrintedCheck APrinted = {})
{
    return takenCase(AObject, AProperty, QStringLiteral("abc"), std::move(APrinted),
                     {leftOut(AObject, AProperty, "abc")});
}

PrintedCheck notes(const char *AWord)
{
    return [AWord](const TrpxReport &AReport) {
        EXPECT_TRUE(noted(AReport).contains(QLatin1String(AWord))) << noted(AReport).toStdString();
    };
}

PrintedCheck prints(const char *AText)
{
    return [AText](const TrpxReport &AReport) {
        EXPECT_TRUE(printedTexts(AReport).contains(QString::fromUtf8(AText))) << AText;
    };
}

PrintedCheck holds(const char *AName)
{
    return [AName](const TrpxReport &AReport) { EXPECT_NE(AReport.FindObject(QLatin1String(AName)), nullptr); };
}

PrintedCheck readsCube(const QString &AName)
{
    return [AName](const TrpxReport &AReport) {
        EXPECT_EQ(objectOf<TtvxpCrossView>(AReport, QStringLiteral("Cross1")).Cube()->Name(), AName);
        EXPECT_EQ(objectOf<TtvxpChartView>(AReport, QStringLiteral("Chart1")).Cube()->Name(), AName);
        EXPECT_TRUE(printedTexts(AReport).contains(QStringLiteral("c02")));
    };
}

PrintedCheck links(const char *AObject, const char *ATarget, const char *AText)
{
    return [=](const TrpxReport &AReport) {
        const TrpxComponent *object = AReport.FindObject(QLatin1String(AObject));
        const TrpxComponent *target = AReport.FindObject(QString::fromUtf8(ATarget));
        const auto *cross = dynamic_cast<const TtvxpCrossView *>(object);
        const auto *chart = dynamic_cast<const TtvxpChartView *>(object);
        const TrpxComponent *linked = cross ? static_cast<const TrpxComponent *>(cross->NextCross())
                                            : chart ? chart->Cube() : nullptr;
        EXPECT_EQ(linked, target);
        EXPECT_TRUE(printedTexts(AReport).contains(QLatin1String(AText))) << AText;
    };
}

// The second object in Cross2's cell template prints named after its tag.
void secondObjectTagged3(const TrpxReport &AReport)
{
    const TtvxpMemoView *cell = objectOf<TtvxpCrossView>(AReport, QStringLiteral("Cross2")).GetCellMemos(0);
    ASSERT_EQ(cell->ObjectCount(), 2);
    EXPECT_EQ(cell->Object(1)->Tag(), 3);
    EXPECT_EQ(cell->Object(1)->Name(), QStringLiteral("Cross2Object3"));
    EXPECT_TRUE(printedTexts(AReport).contains(QStringLiteral("p00")));
}

// Cross2's product p00 prints AWidth wide and AHeight high.
PrintedCheck cellSized(double AWidth, double AHeight)
{
    return [=](const TrpxReport &AReport) {
        const TrpxMemoView *cell = findPrinted(AReport, 0, QStringLiteral("p00"));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Width(), AWidth);
        EXPECT_EQ(cell->Height(), AHeight);
    };
}

std::vector<LinkCase> linkCases()
{
    const QString longName(rpxMaxNameLength, QLatin1Char('c'));
    return {
        // The chart events, on a chart of a report cube and on one of a provider.
        takenCase("Chart1", "OnChartFilled", QStringLiteral("Llena"), notes("llena")),
        takenCase("Chart1", "OnGetSeriesClass", QStringLiteral("ElegirSerie"), notes("clase")),
        takenCase("Chart1", "OnSeriesCreated", QStringLiteral("Creada"), notes("serie")),
        takenCase("ChartP", "OnChartFilled", QStringLiteral("Llena"), notes("llena")),
        takenCase("ChartP", "OnGetSeriesClass", QStringLiteral("ElegirSerie"), notes("clase")),
        takenCase("ChartP", "OnSeriesCreated", QStringLiteral("Creada"), notes("serie")),
        // Names that point nowhere: the print goes on, and says so.
        leftOutCase("Chart1", "OnChartFilled", prints("c00")),
        leftOutCase("Chart2", "OnGetSeriesClass", prints("p00")),
        leftOutCase("ChartP", "OnSeriesCreated"),
        leftOutCase("Memo1", "OnBeforePrint", prints("c00")),
        takenCase("Data1", "DataSet", QStringLiteral("abc"), prints("c00"),
                  {QStringLiteral("Data1 nombra en DataSet el conjunto de datos abc, que el reporte no tiene: la "
                                  "banda se imprime sin él.")}),
        // Names: long, empty, duplicated.
        refusedCase("Cube1", "Name", longName + QLatin1Char('c'),
                    "La propiedad Name no acepta un nombre de 257 caracteres: "),
        takenCase("Cube1", "Name", longName, readsCube(longName)),
        refusedCase("Memo1", "Name", QString(), "La propiedad Name no acepta '': "),
        refusedCase("Memo1", "Name", QStringLiteral("  "), "La propiedad Name no acepta '  ': "),
        refusedCase("Memo1", "Name", QStringLiteral("Picture1"), "La propiedad Name no acepta 'Picture1': otro objeto"),
        refusedCase("Memo1", "Name", QStringLiteral("TITLE1"), "La propiedad Name no acepta 'TITLE1': otro objeto"),
        takenCase("Memo1", "Name", QStringLiteral("MemoDelTitulo"), holds("MemoDelTitulo")),
        // Names a file cannot hold as typed (a word processor's line break, control characters,
        // non-characters, a tab) are refused, the character named; others come back as typed.
        refusedCase("Memo1", "Name", QStringLiteral("Cu\vbo"),
                    "La propiedad Name no acepta 'Cu<U+000B>bo': lleva el carácter de control U+000B, y un nombre no "
                    "lleva caracteres de control ni no-caracteres."),
        refusedCase("Memo1", "Name", QStringLiteral("Cubo\x01"),
                    "La propiedad Name no acepta 'Cubo<U+0001>': lleva el carácter de control U+0001,"),
        refusedCase("Memo1", "Name", QStringLiteral("Cubo") + QChar(0xFFFE),
                    "La propiedad Name no acepta 'Cubo<U+FFFE>': lleva U+FFFE, que Unicode no asigna a ningún "
                    "carácter,"),
        refusedCase("Cube2", "Name", QStringLiteral("Cube\v1"),
                    "La propiedad Name no acepta 'Cube<U+000B>1': lleva el carácter de control U+000B,"),
        refusedCase("Memo1", "Name", QStringLiteral("Cu\tbo"),
                    "La propiedad Name no acepta 'Cu<U+0009>bo': lleva el carácter de control U+0009,"),
        takenCase("Cube2", "Name", QStringLiteral("Cubo_ñ\U0001F600"), links("Chart2", "Cubo_ñ\U0001F600", "p00")),
        // So for a text: refused where the file would drop a character.
        refusedCase("Memo1", "Text", QStringLiteral("Línea\vdos"),
                    "La propiedad Text no acepta 'Línea<U+000B>dos': lleva el carácter de control U+000B, y el "
                    "archivo del reporte no puede guardarlo."),
        // Links by name: refused with the names they may take.
        linkRefused("Cross1", "Cube", "Nadie",
                    "La propiedad Cube no acepta 'Nadie': no es un cubo del reporte (puede tomar Cube1 o Cube2)."),
        linkRefused("Cross1", "Cube", "Memo1",
                    "La propiedad Cube no acepta 'Memo1': no es un cubo del reporte (puede tomar Cube1 o Cube2)."),
        linkRefused("Chart1", "Cube", "Cross1",
                    "La propiedad Cube no acepta 'Cross1': no es un cubo del reporte (puede tomar Cube1 o Cube2)."),
        linkRefused("Cross1", "NextCross", "Nadie",
                    "La propiedad NextCross no acepta 'Nadie': no es otra tabla del reporte (puede tomar Cross2)."),
        linkRefused("Cross1", "NextCross", "Cross1",
                    "La propiedad NextCross no acepta 'Cross1': no es otra tabla del reporte (puede tomar Cross2)."),
        takenCase("Cross1", "NextCross", QStringLiteral("Cross2"), links("Cross1", "Cross2", "p03")),
        // A chart on a cube whose fields it has not chosen says so.
        takenCase("Chart1", "Cube", QStringLiteral("Cube2"), links("Chart1", "Cube2", "c00"),
                  {QStringLiteral("Chart1 no tiene campos en filas ni en columnas: elíjalos en el editor del gráfico "
                                  "(doble clic sobre él). El gráfico se imprime vacío.")}),
        // Tags of the objects in a cross-tab's templates.
        refusedCase(
            "Cross2Object2", "Tag", QStringLiteral("1"),
            "La propiedad Tag no acepta 1: otro objeto de las plantillas de Cross2 (Cross2Object1) ya lo tiene"),
        takenCase("Cross2Object2", "Tag", QStringLiteral("3"), secondObjectTagged3),
        // One page header and one page footer a page.
        refusedCase("Data1", "Kind", QStringLiteral("1"),
                    "La propiedad Kind no acepta 1: la página Page1 ya tiene un encabezado de página"),
        refusedCase("Data1", "Kind", QStringLiteral("4"),
                    "La propiedad Kind no acepta 4: la página Page1 ya tiene un pie de página"),
        refusedCase("Footer1", "Kind", QStringLiteral("1"),
                    "La propiedad Kind no acepta 1: la página Page1 ya tiene un encabezado"),
        takenCase("Header1", "Kind", QStringLiteral("1"), prints("Página 1")),
        takenCase("Title1", "Kind", QStringLiteral("2"), prints("c00")),
        // The size settings of a cross-tab whose sizes were never set.
        takenCase("Cross2", "PaintSizes.DefaultColWidth", QStringLiteral("120"), cellSized(120, 18)),
        takenCase("Cross2", "PaintSizes.DefaultRowHeight", QStringLiteral("30"), cellSized(80, 30)),
        refusedCase("Cross2", "PaintSizes.MaxColWidth", QStringLiteral("0"),
                    "La propiedad PaintSizes.MaxColWidth no acepta 0: "),
        refusedCase("Cross2", "PaintSizes.AutoSizeStyle", QStringLiteral("6"),
                    "La propiedad PaintSizes.AutoSizeStyle no acepta 6: el valor debe estar entre 0 y 5."),
        // Each refusal says in Spanish which property, the value and what it takes.
        refusedCase("Cube1", "Active", QStringLiteral("Tal vez"),
                    "La propiedad Active no acepta 'Tal vez': debe ser True o False."),
        refusedCase("Memo1", "Tag", QStringLiteral("abc"),
                    "La propiedad Tag no acepta 'abc': debe ser un número entero"),
        refusedCase("Memo1", "Anchors", QStringLiteral("-1"),
                    "La propiedad Anchors no acepta -1: el valor debe estar entre 1 y 3."),
        refusedCase("Memo1", "Font.Style", QStringLiteral("negrita"), "La propiedad Font.Style no acepta 'negrita': "),
        refusedCase("Memo1", "Left", QStringLiteral("diez"), "La propiedad Left no acepta 'diez': debe ser un número"),
        refusedCase("Memo1", "Color", QStringLiteral("rojo"), "La propiedad Color no acepta 'rojo': debe ser un color"),
        refusedCase("Cross1Cell0_0", "Highlights", QStringLiteral("<nada"),
                    "La propiedad Highlights no acepta '<nada': "),
    };
}

} // namespace

TEST(PropertyRules, NamesLinksEventsTagsAndKindsHoldThroughTheReaderTheDesignerAndThePrint)
{
    int refused = 0, held = 0;
    // A refused value leaves the template as it was, for the next case; a value taken, a new one.
    std::unique_ptr<LinkedTemplate> made;
    for (const LinkCase &c : linkCases()) {
        const QString property = QLatin1String(c.Property);
        SCOPED_TRACE(std::string(c.Object) + " " + c.Property + " '" + c.Value.left(20).toStdString() + "'");
        if (!made)
            made = std::make_unique<LinkedTemplate>();
        LinkedTemplate &t = *made;
        OpenedAndTold dialogs;
        TrpxComponent *object = t.Find(QLatin1String(c.Object));
        ASSERT_NE(object, nullptr);
        t.Inspector().SetObject(object);
        // A cross-tab from the palette lists its size settings too.
        for (const char *size : {"AutoSizeStyle", "MaxColWidth", "DefaultRowHeight", "DefaultColWidth"}) {
            if (dynamic_cast<TtvxpCrossView *>(object)) {
                EXPECT_GE(t.Inspector().RowOf(QStringLiteral("PaintSizes.") + QLatin1String(size)), 0) << size;
            }
        }
        const QByteArray saved = fileBytes(t.File);
        const QString kept = t.Shown(property);
        const bool taken = t.Inspector().SetPropertyValue(property, c.Value);
        ASSERT_EQ(taken, !c.Refused) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
        if (c.Refused) {
            ++refused;
            ASSERT_EQ(dialogs.Messages.size(), 1);
            const QString why = dialogs.Messages.front();
            EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.Refused))) << why.toStdString();
            EXPECT_EQ(t.Shown(property), kept);
            ASSERT_TRUE(t.Form->SaveTo(t.File));
            EXPECT_EQ(fileBytes(t.File), saved);
            // What the designer saved opens in the designer and the reader, and prints.
            const ReopenedInDesigner designed(t.Settings, dialogs, t.File);
            EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
            TrpxReport again;
            ASSERT_NO_THROW(again.LoadFromFile(t.File));
            EXPECT_TRUE(again.Prepare());
            // The reader refuses the value in a template by the same rule; a character XML does
            // not hold leaves no XML to read, which it says, naming the line.
            const bool xml = rpxCharacterFault(property, c.Value, false).isEmpty();
            const QString said = !xml ? QStringLiteral("El archivo no es un reporte válido (línea ")
                                 : c.ReaderSaid.isEmpty() ? QString::fromUtf8(c.Refused)
                                                          : c.ReaderSaid;
            try {
                again.LoadFromBytes(withAttribute(saved, QLatin1String(c.Object), property, c.Value));
                ADD_FAILURE() << "taken by the reader";
            } catch (const ERpxError &e) {
                // On the line that holds it, also a link read once the whole file is.
                EXPECT_TRUE(e.Message.startsWith(QStringLiteral("El archivo no es un reporte válido (línea ")))
                    << e.Message.toStdString();
                EXPECT_TRUE(e.Message.contains(said)) << e.Message.toStdString();
            }
            continue;
        }
        ++held;
        const std::unique_ptr<LinkedTemplate> changed = std::move(made);
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(t.Shown(property), c.Value);
        ASSERT_TRUE(t.Form->SaveTo(t.File));
        // Opened by the designer, and read and printed.
        const ReopenedInDesigner designed(t.Settings, dialogs, t.File);
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(designed.Report.FileName(), t.File);
        TrpxReport again;
        ASSERT_NO_THROW(again.LoadFromFile(t.File));
        ASSERT_TRUE(again.Prepare());
        EXPECT_EQ(again.Notices(), c.Notices);
        if (c.Printed)
            c.Printed(again);
    }
    EXPECT_EQ(refused, 29);
    EXPECT_EQ(held, 21);
}

// A header template of a table made invisible leaves the drawing but not the inspector's list:
// opened again, it is chosen there and shown again, and the template saved then is the one saved
// before it was hidden.
TEST(PropertyRules, AHeaderTemplateMadeInvisibleIsChosenAgainAndShown)
{
    for (const char *name : {"Cross2Column0", "Cross2Corner0", "Cross2CellHeader0"}) {
        SCOPED_TRACE(name);
        const QString templateName = QLatin1String(name);
        LinkedTemplate t;
        OpenedAndTold dialogs;
        const QByteArray before = fileBytes(t.File);
        t.Inspector().SetObject(t.Find(templateName));
        ASSERT_TRUE(t.Inspector().SetPropertyValue(QStringLiteral("Visible"), QStringLiteral("False")));
        ASSERT_TRUE(t.Form->SaveTo(t.File));

        // Opened again and drawn: not drawn, but listed, and chosen from the list.
        ReopenedInDesigner opened(t.Settings, dialogs, t.File);
        TrpxDesignerForm &designer = opened.Form;
        ASSERT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
        designer.DesignPage(0)->grab();
        const auto &cross = dynamic_cast<TtvxpCrossView &>(*opened.Report.FindObject(QStringLiteral("Cross2")));
        const auto named = [&](const TrpxView *AView) { return AView->Name() == templateName; };
        const std::vector<TrpxView *> drawn = cross.GetContainerObjects();
        EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), named));
        TrpxObjectInspector &inspector = *designer.Inspector();
        inspector.Refresh();
        auto *list = inspector.findChild<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
        const int item = list->findText(templateName + QStringLiteral(": TtvxpMemoView"));
        ASSERT_GE(item, 0);
        list->setCurrentIndex(item);
        emit list->activated(item);
        ASSERT_NE(inspector.Object(), nullptr);
        EXPECT_EQ(inspector.Object()->Name(), templateName);
        const int row = inspector.RowOf(QStringLiteral("Visible"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(inspector.Table()->item(row, 1)->text(), QStringLiteral("False"));

        // Shown again: drawn, and saved as it was before.
        ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Visible"), QStringLiteral("True")));
        designer.DesignPage(0)->grab();
        const std::vector<TrpxView *> again = cross.GetContainerObjects();
        EXPECT_TRUE(std::any_of(again.begin(), again.end(), named));
        ASSERT_TRUE(designer.SaveTo(t.File));
        EXPECT_EQ(fileBytes(t.File), before);
        TrpxReport printed;
        printed.LoadFromFile(t.File);
        ASSERT_TRUE(printed.Prepare());
        EXPECT_TRUE(printedTexts(printed).contains(QStringLiteral("2021")));
    }
}

// The linked template with what the inspector takes, printed by qvreport from the saved file as
// the program prints it: the chart events run, what points nowhere is left out and said.
TEST(PropertyRules, WhatTheInspectorTookPrintsThroughQvreport)
{
    LinkedTemplate t;
    OpenedAndTold dialogs;
    const std::pair<const char *, std::pair<const char *, QString>> typed[] = {
        {"Chart1", {"OnChartFilled", QStringLiteral("Llena")}},
        {"ChartP", {"OnGetSeriesClass", QStringLiteral("ElegirSerie")}},
        {"ChartP", {"OnSeriesCreated", QStringLiteral("abc")}},
        {"Cross2Object2", {"Tag", QStringLiteral("3")}},
        {"Cross2", {"PaintSizes.DefaultColWidth", QStringLiteral("120")}},
        {"Cube1", {"Name", QString(rpxMaxNameLength, QLatin1Char('c'))}},
        {"Cross1", {"NextCross", QStringLiteral("Cross2")}},
        {"Memo1", {"Name", QStringLiteral("MemoDelTitulo")}},
        {"Data1", {"DataSet", QStringLiteral("abc")}},
        {"Cube2", {"Name", QStringLiteral("Cubo_ñ\U0001F600")}},
    };
    // A name the file cannot hold, refused, leaves a template that opens.
    t.Inspector().SetObject(t.Find(QStringLiteral("Cube2")));
    EXPECT_FALSE(t.Inspector().SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Cube\v1")));
    dialogs.Messages.clear();
    for (const auto &[object, set] : typed) {
        t.Inspector().SetObject(t.Find(QLatin1String(object)));
        ASSERT_TRUE(t.Inspector().SetPropertyValue(QLatin1String(set.first), set.second)) << object << set.first;
    }
    ASSERT_TRUE(t.Form->SaveTo(t.File));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();

    // In the program.
    TrpxReport program;
    program.LoadFromFile(t.File);
    program.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'sales'"));
    ASSERT_TRUE(program.Prepare());
    const QStringList notices = {leftOut("ChartP", "OnSeriesCreated", "abc"),
                                 QStringLiteral("Data1 nombra en DataSet el conjunto de datos abc, que el reporte no "
                                                "tiene: la banda se imprime sin él.")};
    EXPECT_EQ(QSet<QString>(program.Notices().begin(), program.Notices().end()),
              QSet<QString>(notices.begin(), notices.end()));
    const QString mine = t.Made.Sales.Dir.filePath(QStringLiteral("program.pdf"));
    rpxExportToPdf(program, mine, {});

    // Through qvreport: what it says on stderr and its exit code.
    const auto qvreport = [&](const QString &ATemplate, const QString &APdf) {
        QProcess run;
        run.start(QStringLiteral(QVREPORT_EXE),
                  {QStringLiteral("--csv"), t.Application.Dir.filePath(QStringLiteral("sales.csv")),
                   QStringLiteral("--rows"), QStringLiteral("Customer"), QStringLiteral("--cols"),
                   QStringLiteral("Year"), QStringLiteral("--measures"), QStringLiteral("Amount:sum"),
                   QStringLiteral("--cubo"), QStringLiteral("sales"), QStringLiteral("--template"), ATemplate,
                   QStringLiteral("--pdf"), APdf});
        EXPECT_TRUE(run.waitForFinished(120000));
        return std::pair{run.exitCode(), QString::fromUtf8(run.readAllStandardError())};
    };
    const QString theirs = t.Made.Sales.Dir.filePath(QStringLiteral("qvreport.pdf"));
    const auto [exitCode, said] = qvreport(t.File, theirs);
    ASSERT_EQ(exitCode, 0) << said.toStdString();
    for (const QString &notice : notices)
        EXPECT_TRUE(said.contains(QStringLiteral("aviso: ") + notice)) << said.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), theirs, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *word : {"Visto: llena", "clase", "c02", "p03", "Página 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(word))) << word << "\n" << printed.toStdString();
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), mine, QStringLiteral("-")});
    text.waitForFinished(60000);
    EXPECT_EQ(printed.toStdString(), QString::fromUtf8(text.readAllStandardOutput()).toStdString());

    // A value the inspector refuses, found in a file, is refused by qvreport in the same words.
    const QString refused = t.Made.Sales.Dir.filePath(QStringLiteral("rechazada.rp3"));
    QFile file(refused);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(withAttribute(fileBytes(t.File), QStringLiteral("Data1"), QStringLiteral("Kind"), QStringLiteral("1")));
    file.close();
    const auto [refusedCode, why] = qvreport(refused, t.Made.Sales.Dir.filePath(QStringLiteral("rechazada.pdf")));
    EXPECT_EQ(refusedCode, 1);
    EXPECT_TRUE(why.contains(QRegularExpression(QStringLiteral("qvreport: El archivo no es un reporte válido \\(línea "
                                                               "\\d+\\): La propiedad Kind no acepta 1: la página "
                                                               "Page1 ya tiene un encabezado de página"))))
        << why.toStdString();
}
