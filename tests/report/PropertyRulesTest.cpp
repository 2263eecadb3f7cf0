// The numeric properties the designer's inspector lists for the objects of a template
// (page, bands, memo, picture, cross-tab and its templates, chart): a value the report
// reader refuses, the inspector and code refuse too, before the object takes it. The
// inspector then shows the value kept, and the template saved afterwards holds the bytes
// it held before and opens again; a value at the edge of a rule is taken by all three.
#include "ReportTestSupport.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/PictureView.h"
#include "platform/report/PropertyEditor.h"
#include "platform/report/ReportDesigner.h"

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
        // A template of Cross1: its "Memos" value, base64 in the report file.
        const QRegularExpression memos(QStringLiteral("(<value name=\"Memos\">)([^<]*)(</value>)"));
        const QRegularExpressionMatch value = memos.match(text);
        const QByteArray inner = withAttribute(QByteArray::fromBase64(value.captured(2).toLatin1()), AObject,
                                               AProperty, AValue);
        text.replace(value.capturedStart(2), value.capturedLength(2), QString::fromLatin1(inner.toBase64()));
        return text.toUtf8();
    }
    QString tag = found.captured(0);
    tag.replace(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(QRegularExpression::escape(AProperty))),
                QStringLiteral(" %1=\"%2\"").arg(AProperty, AValue));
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

// A template with one object of each kind, saved, opened in the designer and drawn (so
// that the inspector lists the cross-tab's templates too).
struct OpenedTemplate {
    FixedClock Clock;
    SharedCubeReport Made;
    QString File = Made.Sales.Dir.filePath(QStringLiteral("plantilla.rp3"));
    TrpxReport Report;
    TrpxDesigner Settings;
    std::unique_ptr<TrpxDesignerForm> Form;

    OpenedTemplate()
    {
        auto *memo = new TrpxMemoView(Made.Title);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(0, 0, 200, 20);
        auto *picture = new TrpxPictureView(Made.Title);
        picture->SetName(QStringLiteral("Picture1"));
        picture->SetBounds(210, 0, 40, 40);
        // Sizes of its own, which the inspector lists once they are set.
        Made.Cross->PaintSizes()->SetDefaultRowHeight(20);
        QFile f(File);
        f.open(QIODevice::WriteOnly);
        f.write(Made.Report.SaveToBytes());
        f.close();
        Report.LoadFromFile(File);
        Form = std::make_unique<TrpxDesignerForm>(Report, Settings);
        Form->DesignPage(0)->grab();
    }
    TrpxObjectInspector &Inspector() const { return *Form->Inspector(); }
    // An object of the report, or a template of its cross-tab, by name.
    TrpxComponent *Find(const QString &AName) const
    {
        if (TrpxComponent *object = Report.FindObject(AName))
            return object;
        const auto *cross = dynamic_cast<TtvxpCrossView *>(Report.FindObject(QStringLiteral("Cross1")));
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
                EXPECT_TRUE(e.Message.startsWith(QLatin1String("Invalid report file (line ")))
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
