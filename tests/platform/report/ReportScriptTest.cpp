// A report's script: kept in the report file, compiled by the program's script engine
// in the report's language, reaching the report's objects and global variables by
// name, and running the objects' before-print procedures.
#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <gtest/gtest.h>

namespace {

// One page with a title memo "Memo1" whose before-print procedure is "Titulo".
struct ScriptedReport {
    // Members are initialised in declaration order, so Report exists before the page built with
    // its address, and Page before Title and Title before Memo; moving a field above the one it
    // uses would pass an unconstructed pointer.
    TrpxReport Report;
    TrpxReportPage *Page = new TrpxReportPage(&Report);
    TrpxBand *Title = new TrpxBand(Page, bkReportTitle);
    TrpxMemoView *Memo = new TrpxMemoView(Title);

    ScriptedReport()
    {
        Page->SetName(QStringLiteral("Page1"));
        Title->SetName(QStringLiteral("Title1"));
        Title->SetHeight(30);
        Memo->SetName(QStringLiteral("Memo1"));
        Memo->SetBounds(0, 0, 300, 20);
        Memo->SetText(QStringLiteral("sin script"));
        // The memo names the procedure Titulo, and the tests below supply it, leave it out, break
        // it or let the host answer it, then check what Prepare does in each case.
        Memo->SetOnBeforePrint(QStringLiteral("Titulo"));
    }
    // Returns the text of the first memo object on prepared page 0, or an empty string when that
    // page holds none; with one title memo that is Memo1's printed text, so call it only after a
    // successful Prepare.
    QString Printed() const
    {
        for (const auto &o : Report.PreparedPages().GetPage(0).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
                return m->Text();
        return QString();
    }
};

} // namespace

// Mes is known only through the report's global variable, so 'Ventas de 4' shows that each
// language read that variable and assigned to Memo1 by its name.
TEST(ReportScript, ABeforePrintProcedureRunsInTheReportsLanguage)
{
    const struct {
        const char *Language;
        const char *Text;
    } cases[] = {
        {"PascalScript", "procedure Titulo(Sender: Variant);\nbegin\n  Memo1.Text := 'Ventas de ' + IntToStr(Mes);\nend;\n"},
        {"C++Script", "void Titulo(variant Sender)\n{\n  Memo1.Text = \"Ventas de \" + IntToStr(Mes);\n}\n"},
    };
    for (const auto &c : cases) {
        // Labels any failure in this pass with the language, since both passes check the same
        // expected text.
        SCOPED_TRACE(c.Language);
        ScriptedReport r;
        r.Report.SetScriptLanguage(QLatin1String(c.Language));
        r.Report.SetScriptText(QLatin1String(c.Text));
        // A global variable of the report is a variable of its script.
        r.Report.SetGlobalVariable(QStringLiteral("Mes"), 4);
        // Each pass builds a fresh ScriptedReport, so the second language never sees the first
        // one's script or results.
        ASSERT_TRUE(r.Report.Prepare());
        EXPECT_EQ(r.Printed(), QStringLiteral("Ventas de 4"));
    }
}

// The script holds '<' and '&', which the file must escape on save and restore on load; an exact
// ScriptText match and the printed 'a < b & c' check both directions.
TEST(ReportScript, TheScriptTravelsWithTheReportFile)
{
    ScriptedReport r;
    const QString script = QStringLiteral("procedure Titulo(Sender: Variant);\nbegin\n  Memo1.Text := 'a < b & c';\nend;\n");
    r.Report.SetScriptText(script);
    const QByteArray file = r.Report.SaveToBytes();
    EXPECT_TRUE(file.contains("<script>"));
    TrpxReport again;
    again.LoadFromBytes(file);
    EXPECT_EQ(again.ScriptText(), script);
    ASSERT_TRUE(again.Prepare());
    // One object on page 0 means the title band printed only Memo1, so the cast on the next line
    // reads that memo.
    ASSERT_EQ(again.PreparedPages().GetPage(0).Objects.size(), 1u);
    EXPECT_EQ(dynamic_cast<TrpxMemoView &>(*again.PreparedPages().GetPage(0).Objects[0]).Text(),
              QStringLiteral("a < b & c"));
    // A report without script writes none.
    ScriptedReport plain;
    // Looks for '<script' without the closing bracket, so an element with attributes or a
    // self-closing one would also count as written.
    EXPECT_FALSE(plain.Report.SaveToBytes().contains("<script"));
}

TEST(ReportScript, ABrokenScriptIsAClearError)
{
    const struct {
        const char *Why, *Text, *Message;
    } cases[] = {
        {"does not compile", "procedure Titulo(Sender: Variant);\nbegin\n  Memo1.Text := ;\nend;\n", "línea 3"},
        {"fails while it runs", "procedure Titulo(Sender: Variant);\nbegin\n  Memo1.Text := IntToStr(1 div 0);\nend;\n",
         "procedimiento Titulo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        ScriptedReport r;
        r.Report.SetScriptText(QString::fromUtf8(c.Text));
        try {
            r.Report.Prepare();
            // Reached only when Prepare returned instead of throwing; ADD_FAILURE records the
            // failure and lets the loop go on to the other case.
            ADD_FAILURE() << "no error";
        } catch (const ERpxError &e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.Message))) << e.Message.toStdString();
        }
    }
}

// A script with another procedure and an empty script both lack Titulo: Prepare still succeeds,
// the memo prints its design text, and a single notice names the object, the event and the missing
// procedure.
TEST(ReportScript, AProcedureTheScriptLacksIsLeftOutAndSaid)
{
    for (const char *text : {"procedure Otro;\nbegin\nend;\n", ""}) {
        SCOPED_TRACE(text);
        ScriptedReport r;
        r.Report.SetScriptText(QLatin1String(text));
        ASSERT_TRUE(r.Report.Prepare());
        EXPECT_EQ(r.Printed(), QStringLiteral("sin script"));
        EXPECT_EQ(r.Report.Notices(),
                  QStringList{QStringLiteral("Memo1 nombra en OnBeforePrint el procedimiento Titulo, que el script del "
                                             "reporte no tiene: se imprime sin él.")});
        // Said afresh by each print, once however often the object prints.
        ASSERT_TRUE(r.Report.Prepare());
        // The second Prepare starts the notices afresh instead of adding to them, so the count
        // stays 1 rather than 2.
        EXPECT_EQ(r.Report.Notices().size(), 1);
    }
}

// Each script casts Sender to a memo, writes its name into it, then compares Sender with Memo1;
// 'Memo1 mismo' appears only when the cast works and Sender is the same object the name Memo1
// reaches.
TEST(ReportScript, TheBeforePrintSenderIsThePrintedObject)
{
    const struct {
        const char *Language;
        const char *Text;
    } cases[] = {
        {"PascalScript", "procedure Titulo(Sender: TrpxComponent);\nbegin\n  TrpxMemoView(Sender).Text := Sender.Name;\n"
                         "  if Sender = Memo1 then\n    Memo1.Text := Memo1.Text + ' mismo';\nend;\n"},
        {"PascalScript", "procedure Titulo(Sender: TrpxComponent);\nbegin\n  if Sender is TrpxMemoView then\n"
                         "    (Sender as TrpxMemoView).Text := Sender.Name;\n"
                         "  if (Sender = Memo1) and not (Sender is TrpxChartView) then\n"
                         "    Memo1.Text := Memo1.Text + ' mismo';\nend;\n"},
        {"C++Script", "void Titulo(TrpxComponent Sender)\n{\n  TrpxMemoView(Sender).Text = Sender.Name;\n"
                      "  if (Sender == Memo1)\n    Memo1.Text = Memo1.Text + \" mismo\";\n}\n"},
        {"BasicScript", "sub Titulo(Sender)\n  TrpxMemoView(Sender).Text = Sender.Name\n"
                        "  If Sender = Memo1 Then Memo1.Text = Memo1.Text & \" mismo\"\nend sub\n"},
        {"JScript", "function Titulo(Sender)\n{\n  TrpxMemoView(Sender).Text = Sender.Name;\n"
                    "  if (Sender == Memo1)\n    Memo1.Text = Memo1.Text + ' mismo';\n}\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Language);
        ScriptedReport r;
        r.Report.SetScriptLanguage(QLatin1String(c.Language));
        r.Report.SetScriptText(QLatin1String(c.Text));
        ASSERT_TRUE(r.Report.Prepare());
        // The second Pascal case also checks that 'is' and 'as' accept the memo and that 'is
        // TrpxChartView' is false for it.
        EXPECT_EQ(r.Printed(), QStringLiteral("Memo1 mismo"));
    }
}

// Casting the memo to a chart class must throw, and the message must name both the object's real
// class and the class asked for.
TEST(ReportScript, ATypecastToAnotherClassOfObjectFails)
{
    ScriptedReport r;
    r.Report.SetScriptText(
        QStringLiteral("procedure Titulo(Sender: TrpxComponent);\nbegin\n  TrpxChartView(Sender).Visible := False;\nend;\n"));
    try {
        r.Report.Prepare();
        // FAIL ends the test at once, since nothing after it would make sense once the cast
        // passed.
        FAIL() << "the cast passed";
    } catch (const ERpxError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("TrpxMemoView is not a TrpxChartView"))) << e.Message.toStdString();
    }
}

// No script text is set, so the hook alone answers: it must receive the name Titulo exactly once,
// and because it changes nothing the memo prints its design text.
TEST(ReportScript, AHostMayAnswerTheProceduresItself)
{
    ScriptedReport r;
    QStringList called;
    r.Report.OnRunProcedure = [&](const QString &AName, std::vector<TrpxScriptParam> &) { called << AName; };
    ASSERT_TRUE(r.Report.Prepare());
    EXPECT_EQ(called, QStringList{QStringLiteral("Titulo")});
    EXPECT_EQ(r.Printed(), QStringLiteral("sin script"));
}

TEST(ReportScript, WhatAScriptChangesForThePrintLeavesTheDesignAsItWas)
{
    // The memo's procedure rewrites it, hides another and retitles a third that prints later.
    ScriptedReport r;
    auto *hidden = new TrpxMemoView(r.Title);
    hidden->SetName(QStringLiteral("Memo2"));
    hidden->SetBounds(300, 0, 100, 20);
    hidden->SetText(QStringLiteral("visible"));
    auto *later = new TrpxMemoView(r.Title);
    later->SetName(QStringLiteral("Memo3"));
    later->SetBounds(0, 25, 100, 20);
    later->SetText(QStringLiteral("(diseño)"));
    r.Report.SetScriptText(QStringLiteral("procedure Titulo(Sender: TrpxComponent);\nbegin\n"
                                          "  TrpxMemoView(Sender).Text := 'Nombre: ' + Sender.Name;\n"
                                          "  Memo2.Visible := False;\n  Memo3.Text := 'escrito';\nend;\n"));
    // Snapshot of the design before any Prepare; each pass compares a fresh save with it, so any
    // script change leaking into the design shows up.
    const QByteArray designed = r.Report.SaveToBytes();
    // Two passes, so anything the first print left behind would show in the second print's output
    // or in the design.
    for (int print = 1; print <= 2; ++print) {
        ASSERT_TRUE(r.Report.Prepare());
        QStringList printed;
        // The Visible check drops Memo2, which the script hid, leaving Memo1 and Memo3; Memo3
        // prints 'escrito' because Titulo ran before Memo3 printed.
        for (const auto &o : r.Report.PreparedPages().GetPage(0).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Visible())
                printed << m->Text();
        EXPECT_EQ(printed, (QStringList{QStringLiteral("Nombre: Memo1"), QStringLiteral("escrito")})) << print;
        // The design objects keep their texts and visibility: Memo1 'sin script', Memo2 visible,
        // Memo3 '(diseño)'.
        EXPECT_EQ(r.Memo->Text(), QStringLiteral("sin script"));
        EXPECT_TRUE(hidden->Visible());
        EXPECT_EQ(later->Text(), QStringLiteral("(diseño)"));
        EXPECT_EQ(r.Report.SaveToBytes(), designed);
    }
}

TEST(ReportScript, AFailedPrintGivesTheMemosBackTheirTemplateText)
{
    // Runs once with a report title band and once with a page header band, so the restore is
    // checked for both kinds of band.
    for (TrpxBandKind kind : {bkReportTitle, bkPageHeader}) {
        SCOPED_TRACE(int(kind));
        TrpxReport report;
        auto *page = new TrpxReportPage(&report);
        auto *band = new TrpxBand(page, kind);
        band->SetHeight(40);
        auto *calculated = new TrpxMemoView(band);
        calculated->SetName(QStringLiteral("Memo1"));
        calculated->SetBounds(0, 0, 300, 20);
        // Before the failure this memo may already show 'Mes 4', calculated from [Mes]; after the
        // throw it must hold the template 'Mes [Mes]' again.
        calculated->SetText(QStringLiteral("Mes [Mes]"));
        auto *failing = new TrpxMemoView(band);
        failing->SetName(QStringLiteral("Memo2"));
        failing->SetBounds(0, 20, 300, 20);
        failing->SetOnBeforePrint(QStringLiteral("Falla"));
        report.SetGlobalVariable(QStringLiteral("Mes"), 4);
        report.SetScriptText(QStringLiteral("procedure Falla(Sender: Variant);\nbegin\n  Memo2.Text := IntToStr(1 div 0);\nend;\n"));
        // Falla divides by zero, so Prepare throws ERpxError part way through the band.
        EXPECT_THROW(report.Prepare(), ERpxError);
        EXPECT_EQ(calculated->Text(), QStringLiteral("Mes [Mes]"));
    }
}
