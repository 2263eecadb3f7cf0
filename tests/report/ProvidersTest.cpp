// Slice-grid providers: found by user name, listed for the designer, and the road
// by which a template prints the application's grid.
#include "ReportTestSupport.h"

#include "report/tvxpCrossEditor.h"
#include "report/tvxpCube.h"
#include "report/tvxpEditorSupport.h"
#include "report/tvxpProviders.h"

#include "platform/report/ReportRegistry.h"
#include "platform/rtl/Clock.h"

#include "views/tvxGridStyles.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An application grid as the provider sees it.
struct FakeGrid : ItvxpSliceGrid {
    // Null until a case points it at a slice; GridSlice hands back exactly this pointer.
    TtvxSlice *Slice = nullptr;
    // Created without an owner and held by the unique_ptr, so the styles live and die with the
    // fake grid; cases change a style's fill colour through it.
    std::unique_ptr<TtvxSliceGridStyles> Styles = TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr);
    TtvxSlice *GridSlice() const override { return Slice; }
    const TtvxSliceGridStyles *GridStyles() const override { return Styles.get(); }
};

} // namespace

TEST(Providers, LookupIsCaseInsensitiveAndTheFirstWins)
{
    // All four exist together while the lookups run; unnamed never gets a user name, which matters
    // for the empty-name checks at the end.
    TtvxpSliceGridProvider first, second, off, unnamed;
    first.SetUserName(QStringLiteral("Rejilla"));
    // Differs from first only in case, so a case-insensitive lookup matches both; the
    // earlier-declared first is the one expected back.
    second.SetUserName(QStringLiteral("REJILLA"));
    off.SetUserName(QStringLiteral("Apagada"));
    // A disabled provider is still found by name below, but ListSliceGridProviders leaves it out.
    off.SetEnabled(false);
    EXPECT_EQ(FindSliceGridProvider(QStringLiteral("rejilla")), &first);
    EXPECT_EQ(FindSliceGridProvider(QStringLiteral("apagada")), &off);
    // An empty name finds nothing, even though unnamed has no user name of its own.
    EXPECT_EQ(FindSliceGridProvider(QString()), nullptr);
    EXPECT_EQ(FindSliceGridProvider(QStringLiteral("nadie")), nullptr);
    QStringList listed;
    // Each listed entry is a name and provider pair; only the names are collected.
    for (const auto &[name, provider] : ListSliceGridProviders())
        listed << name;
    EXPECT_TRUE(listed.contains(QStringLiteral("Rejilla")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Apagada")));
    // A provider without a name must not appear under an empty name.
    EXPECT_EQ(listed.count(QString()), 0);
}

TEST(Providers, UserNameFollowsTheComponentNameUntilSet)
{
    TtvxpSliceGridProvider p;
    // With no user name set, UserName reports the component name and keeps following it through
    // renames.
    p.SetName(QStringLiteral("tvxpSliceGridProvider1"));
    EXPECT_EQ(p.UserName(), QStringLiteral("tvxpSliceGridProvider1"));
    p.SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(p.UserName(), QStringLiteral("Renamed"));
    // Once a user name is set, later component renames no longer change it.
    p.SetUserName(QStringLiteral("Own"));
    p.SetName(QStringLiteral("Again"));
    EXPECT_EQ(p.UserName(), QStringLiteral("Own"));
    // A blank name is refused with ERpxError, and the previous user name stays.
    EXPECT_THROW(p.SetUserName(QStringLiteral("   ")), ERpxError);
    EXPECT_EQ(p.UserName(), QStringLiteral("Own"));
}

TEST(Providers, CubeAndProviderExcludeEachOther)
{
    CrossReport r;
    TtvxpSliceGridProvider provider;
    provider.SetUserName(QStringLiteral("GridOne"));
    auto *cube = new TtvxpCube(r.Page);
    r.Cross->SetCube(cube);
    // A name that matches no provider is stored beside the cube; setting a name alone does not
    // drop the cube.
    r.Cross->SetSliceGridProviderName(QStringLiteral("nobody"));
    EXPECT_EQ(r.Cross->Cube(), cube);
    EXPECT_EQ(r.Cross->SliceGridProviderName(), QStringLiteral("nobody"));
    // Linking an actual provider object clears the cube and replaces the stored name with the
    // provider's user name.
    r.Cross->SetSliceGridProvider(&provider);
    EXPECT_EQ(r.Cross->Cube(), nullptr);
    EXPECT_EQ(r.Cross->SliceGridProviderName(), QStringLiteral("GridOne"));
    // Setting the cube again drops the provider, so the exclusion works in both directions.
    r.Cross->SetCube(cube);
    EXPECT_EQ(r.Cross->SliceGridProvider(), nullptr);
}

TEST(Providers, AProviderGoingAwayLeavesNoLink)
{
    CrossReport r;
    auto provider = std::make_unique<TtvxpSliceGridProvider>();
    provider->SetUserName(QStringLiteral("Temporary"));
    // Lower case still resolves to "Temporary" because the lookup ignores case.
    r.Cross->SetSliceGridProviderName(QStringLiteral("temporary"));
    EXPECT_EQ(r.Cross->SliceGridProvider(), provider.get());
    // Destroying the provider must clear the cross-tab's link, and Prepare must then run without
    // reaching it.
    provider.reset();
    EXPECT_EQ(r.Cross->SliceGridProvider(), nullptr);
    EXPECT_NO_THROW(r.Report.Prepare());
}

TEST(Providers, ATemplatePrintsTheGridOfItsProviderInTheGridColours)
{
    // Amounts are c*1000 + p*10 + 1, so customer c00 with product p00 gives 1, printed as "1.00",
    // the cell looked for below.
    SalesSlice sales(3, 3);
    sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    FakeGrid grid;
    grid.Slice = &sales.Slice;
    // The printed data cell is expected to carry the fill colour set on this style, which shows
    // the grid's styles are used.
    grid.Styles->GetStyle(5)->SetFillColor(0x00E0FF);
    TtvxpSliceGridProvider provider;
    // Only the component name is set, so the user name follows it.
    provider.SetName(QStringLiteral("tvxpSliceGridProvider1"));
    provider.SetSliceGrid(&grid);

    CrossReport r;
    // Upper case, resolved case-insensitively against the component name.
    r.Cross->SetSliceGridProviderName(QStringLiteral("TVXPSLICEGRIDPROVIDER1"));
    TrpxReport loaded;
    // The link is stored by name: saving and loading must keep it, and the loaded report finds the
    // provider again when it prepares.
    loaded.LoadFromBytes(r.Report.SaveToBytes());
    ASSERT_TRUE(loaded.Prepare());
    const TrpxMemoView *cell = findPrinted(loaded, 0, QStringLiteral("1.00"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Color(), TColor(0x00E0FF));
    // The cross-tab is back on its own, empty slice afterwards.
    auto *cross = dynamic_cast<TtvxpCrossView *>(loaded.FindObject(QStringLiteral("Cross1")));
    // After printing, the cross-tab must be back on its own slice, with its single cell memo,
    // rather than keeping the application's slice.
    EXPECT_EQ(cross->Slice(), cross->OwnSlice());
    EXPECT_EQ(cross->CellMemoCount(), 1);
}

TEST(Providers, TheProvidersSizesPrintUnlessItLeavesTheReportItsOwn)
{
    SalesSlice sales(3, 3);
    sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    FakeGrid grid;
    grid.Slice = &sales.Slice;
    TtvxpSliceGridProvider provider;
    provider.SetName(QStringLiteral("tvxpSliceGridProvider1"));
    provider.SetSliceGrid(&grid);
    // Whether the template sets a width of its own, whether the provider leaves the report
    // its sizes, and the width printed with the provider's widths 90 and 95 (0: the provider's).
    const struct {
        bool TemplateSets, UseReportSizes;
        int Printed;
    } cases[] = {{false, false, 0}, {true, false, 0}, {true, true, 120}, {false, true, 80}};
    for (const auto &c : cases) {
        // Labels each failure with the case's two flags.
        SCOPED_TRACE(testing::Message() << c.TemplateSets << c.UseReportSizes);
        provider.SetUseReportPaintSizes(c.UseReportSizes);
        CrossReport r;
        r.Cross->SetSliceGridProviderName(QStringLiteral("tvxpSliceGridProvider1"));
        if (c.TemplateSets)
            r.Cross->PaintSizes()->SetDefaultColWidth(120);
        // Sizes never set are not stored.
        const QByteArray file = r.Report.SaveToBytes();
        EXPECT_EQ(file.contains("PaintSizes.DefaultColWidth"), c.TemplateSets);
        TrpxReport loaded;
        loaded.LoadFromBytes(file);
        // Two provider widths, so a match cannot come from a default that happens to be equal; the
        // same loaded report is prepared once for each.
        for (const int providerWidth : {90, 95}) {
            provider.PaintSizes()->SetDefaultColWidth(providerWidth);
            ASSERT_TRUE(loaded.Prepare());
            const TrpxMemoView *cell = findPrinted(loaded, 0, QStringLiteral("1.00"));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->Width(), c.Printed == 0 ? providerWidth : c.Printed);
        }
    }
}

TEST(Providers, OnlyARealSizeChangeMarksTheTemplatesSizesSet)
{
    // What is done to a new template's sizes, and whether they are then set and stored.
    const struct {
        const char *Name;
        std::function<void(TtvxpCrossView &, TtvxpCrossEditorForm &)> Do;
        bool Set;
    } cases[] = {
        {"nothing", [](TtvxpCrossView &, TtvxpCrossEditorForm &) {}, false},
        {"a check box clicked in the editor",
         [](TtvxpCrossView &, TtvxpCrossEditorForm &f) { f.BorderCB->setChecked(false); }, false},
        {"another size style and back in the editor",
         [](TtvxpCrossView &, TtvxpCrossEditorForm &f) {
             // Changing away and back marks the sizes set even though the final value equals the
             // start, so the change itself is tracked, not the end value.
             f.AutoSizeCB->setCurrentIndex(ssAutoColWidth);
             f.AutoSizeCB->setCurrentIndex(ssDefault);
         },
         true},
        {"another size style in the editor",
         [](TtvxpCrossView &, TtvxpCrossEditorForm &f) { f.AutoSizeCB->setCurrentIndex(ssAutoRowHeight); }, true},
        {"the sizes they hold written again",
         [](TtvxpCrossView &c, TtvxpCrossEditorForm &) {
             // Writing back the values already held (default style, 80, 18, 80) is not a change
             // and leaves the sizes unset.
             c.PaintSizes()->SetAutoSizeStyle(ssDefault);
             c.PaintSizes()->SetDefaultColWidth(80);
             c.PaintSizes()->SetDefaultRowHeight(18);
             c.PaintSizes()->SetMaxColWidth(80);
         },
         false},
        {"another maximum width", [](TtvxpCrossView &c, TtvxpCrossEditorForm &) { c.PaintSizes()->SetMaxColWidth(90); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        CrossReport r;
        // The editor is shown before each action, so filling its controls from the cross-tab must
        // not itself mark the sizes set.
        TtvxpCrossEditorForm form;
        form.SetCross(r.Cross);
        form.FormShow();
        c.Do(*r.Cross, form);
        EXPECT_EQ(r.Cross->PaintSizes()->IsSet(), c.Set);
        // The stored style key appears in the saved report exactly when IsSet is true.
        EXPECT_EQ(r.Report.SaveToBytes().contains("PaintSizes.AutoSizeStyle"), c.Set);
    }
}

TEST(Providers, CancelAfterChoosingTheApplicationsGridLeavesBothSlices)
{
    // Layouts carry the time they were read: every one is read at the same moment.
    SetFixedNow(DaysSinceEpoch(2024, 4, 8, 0));
    // The guard restores the real clock when the case ends, even when an ASSERT returns early.
    struct Unfix {
        ~Unfix() { SetFixedNow(std::nullopt); }
    } unfix;
    SalesSlice app(3, 3);
    app.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    FakeGrid grid;
    grid.Slice = &app.Slice;
    TtvxpSliceGridProvider provider;
    provider.SetName(QStringLiteral("AppGrid"));
    provider.SetSliceGrid(&grid);
    SalesSlice sales(2, 2);
    CrossReport r;
    auto *cube = new TtvxpCube(r.Page);
    cube->SetName(QStringLiteral("Cube1"));
    cube->SetCube(&sales.Cube);
    r.Cross->SetCube(cube);
    // The own slice gets a layout of its own, so losing or replacing it would show in the
    // comparison.
    SalesSlice::LayOut(*r.Cross->OwnSlice(), {"Product"}, {}, {"Amount"});
    // Both layouts are taken before the editor runs, as the baseline for the checks after Cancel.
    const QByteArray appLayout = tvxpSliceLayout(&app.Slice);
    const QByteArray ownLayout = tvxpSliceLayout(r.Cross->OwnSlice());

    TtvxpCrossEditorForm form;
    form.SetCross(r.Cross);
    form.FormShow();
    form.GridCB->setCurrentIndex(form.GridCB->findText(QStringLiteral("AppGrid")));
    // Choosing the entry and calling the click handler links the provider at once, before the
    // dialog is closed.
    form.GridCBClick();
    ASSERT_EQ(r.Cross->SliceGridProvider(), &provider);
    // Rejecting must undo the choice: the cube comes back, the provider goes, and neither slice's
    // layout changes.
    form.done(QDialog::Rejected);
    EXPECT_EQ(r.Cross->Cube(), cube);
    EXPECT_EQ(r.Cross->SliceGridProvider(), nullptr);
    EXPECT_EQ(tvxpSliceLayout(r.Cross->OwnSlice()), ownLayout);
    EXPECT_EQ(tvxpSliceLayout(&app.Slice), appLayout);
}

TEST(Providers, ReportCubeActiveFollowsItsSource)
{
    SalesSlice sales(2, 2);
    const QString file = sales.Dir.filePath(QStringLiteral("sales.cube"));
    sales.Cube.SaveToFile(file);

    TtvxpCube fromFile;
    fromFile.SetFileName(file);
    // With a file name, SetActive(true) opens the file; the field count matches the cube it was
    // saved from.
    fromFile.SetActive(true);
    EXPECT_TRUE(fromFile.Active());
    EXPECT_EQ(fromFile.OwnCube()->Fields()->Count(), sales.Cube.Fields()->Count());

    TtvxpCube fromSource;
    TCsvCubeSource csv;
    csv.OpenCube(*fromSource.OwnCube(), writeSalesCsv(sales.Dir.path(), 1, 1));
    // The source has already loaded the own cube; closing it shows that SetActive reopens it
    // without any file name.
    fromSource.OwnCube()->SetActive(false);
    fromSource.SetActive(true);
    EXPECT_TRUE(fromSource.Active());

    // Neither file nor source: only the stored flag changes.
    TtvxpCube bare;
    bare.SetActive(true);
    EXPECT_FALSE(bare.Active());
    EXPECT_FALSE(bare.OwnCube()->Active());

    // A cube set from outside is the one reported.
    TtvxpCube outside;
    // A cube set from outside is reported by Cube() and its state by Active().
    outside.SetCube(&sales.Cube);
    EXPECT_EQ(outside.Cube(), &sales.Cube);
    EXPECT_TRUE(outside.Active());
}

TEST(Providers, ScriptCallsDispatchInUpperCase)
{
    SalesSlice sales(2, 2);
    CrossReport r;
    // A null object gives 0 rather than failing.
    EXPECT_EQ(rpx::CallScriptMethod(nullptr, QStringLiteral("slice")).AsInteger(), 0);
    // "slice" in lower case still dispatches, returning the own slice's pointer as a 64-bit
    // integer.
    const Variant slice = rpx::CallScriptMethod(r.Cross, QStringLiteral("slice"));
    EXPECT_EQ(quintptr(slice.AsInt64()), reinterpret_cast<quintptr>(r.Cross->OwnSlice()));
    // With no provider linked, the answer is 0.
    EXPECT_EQ(rpx::CallScriptMethod(r.Cross, QStringLiteral("SliceGridProvider")).AsInteger(), 0);
    // An unknown member also gives 0.
    EXPECT_EQ(rpx::CallScriptMethod(r.Cross, QStringLiteral("nothing")).AsInteger(), 0);
}
