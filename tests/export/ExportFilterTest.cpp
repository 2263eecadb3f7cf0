// The export-filter base: the order of an export, the registry, titles, the
// styles copy and the rows of a raw-records export.
#include "export/tvxExportFilter.h"

#include "slice/tvxSlice.h"
#include "tools/common/CsvCube.h"
#include "views/tvxGridStyles.h"

#include "engine/tvxCube.h"
#include "platform/widgets/Dialogs.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Logs every step it is asked for; its dialog answer, Start answer and Run failure are set per case.
class RecordingFilter : public TtvxCustomExportFilter {
public:
    using TtvxCustomExportFilter::TtvxCustomExportFilter;
    QString GetDescription() const override { return QStringLiteral("Recording"); }

    // ShowModal returns this; anything but mrOk ends the export before any other step.
    int DialogResult = mrOk;
    bool StartResult = true;
    bool RunThrows = false;
    QStringList Log;

protected:
    int ShowModal() override
    {
        Log << QStringLiteral("dialog");
        return DialogResult;
    }
    bool Start() override
    {
        Log << QStringLiteral("start");
        return StartResult;
    }
    void Run() override
    {
        Log << QStringLiteral("run");
        if (RunThrows)
            throw std::runtime_error("run failed");
    }
    // RunFailed tells whether Run threw, so the log shows whether Finish saw the failure.
    void Finish() override { Log << (RunFailed() ? QStringLiteral("finish-failed") : QStringLiteral("finish")); }
};

// A cube opened from a twelve-record CSV with a slice attached to it. The members are destroyed in
// reverse order, so the slice goes before the cube it points at.
struct TwelveSales {
    TCsvCubeSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;
    TwelveSales()
    {
        Slice.SetCube(&Cube);
        Source.OpenCube(Cube, QStringLiteral(QUELVA_SOURCE_DIR "/tests/slice/fixtures/twelve_sales.csv"));
    }
};

struct PerformCase {
    bool ShowDialog;
    int DialogResult;
    bool StartResult;
    bool RunThrows;
    bool Result;
    bool Raises;
    const char *Log; // steps, progress events as "<" and ">"
    const char *Name;
};

class PerformExportOrder : public ::testing::TestWithParam<PerformCase> {};

TEST_P(PerformExportOrder, RunsTheStepsInOrderAndFinishesAfterAFailedRun)
{
    const PerformCase &c = GetParam();
    TwelveSales data;
    // TtvxNoRegister keeps the filter out of the global collection, so the registry test's counts
    // are not disturbed.
    RecordingFilter filter{TtvxNoRegister{}};
    filter.SetSlice(&data.Slice);
    filter.SetShowDialog(c.ShowDialog);
    filter.DialogResult = c.DialogResult;
    filter.StartResult = c.StartResult;
    filter.RunThrows = c.RunThrows;
    // Progress must be of the exporting kind. Logging "<" and ">" shows that progress brackets Run
    // only.
    data.Cube.OnProgressStart = [&](TtvxCube *, TtvxProgressType t, int) {
        EXPECT_EQ(t, tvxpExporting);
        filter.Log << QStringLiteral("<");
    };
    data.Cube.OnProgressStop = [&](TtvxCube *, TtvxProgressType, int) { filter.Log << QStringLiteral(">"); };
    filter.OnBeginExport = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &filter);
        filter.Log << QStringLiteral("begin");
    };

    bool result = false, raised = false;
    try {
        // A failing Run raises through PerformExport, so the result is only checked when nothing
        // was raised.
        result = filter.PerformExport();
    } catch (const std::runtime_error &) {
        raised = true;
    }
    EXPECT_EQ(raised, c.Raises);
    if (!raised) {
        EXPECT_EQ(result, c.Result);
    }
    EXPECT_EQ(filter.Log.join(QLatin1Char(' ')), QString::fromLatin1(c.Log));
    EXPECT_GT(filter.CreationTime(), 0.0);
}

// A cancelled dialog stops before begin and returns false. A refused Start stops with no progress
// and no Run, yet returns true. A throwing Run still gets Finish before the error leaves.
// RunThrows has no effect once Start refuses.
INSTANTIATE_TEST_SUITE_P(
    Table, PerformExportOrder,
    ::testing::Values(
        PerformCase{true, mrOk, true, false, true, false, "dialog begin start < run > finish", "Accepted"},
        PerformCase{true, mrCancel, true, false, false, false, "dialog", "Cancelled"},
        PerformCase{false, mrCancel, true, false, true, false, "begin start < run > finish", "NoDialog"},
        PerformCase{true, mrOk, false, false, true, false, "dialog begin start", "StartRefuses"},
        PerformCase{false, mrOk, true, true, false, true, "begin start < run > finish-failed", "RunRaises"},
        PerformCase{false, mrOk, false, true, true, false, "begin start", "StartRefusesBeforeRun"}),
    [](const ::testing::TestParamInfo<PerformCase> &AInfo) { return std::string(AInfo.param.Name); });

TEST(ExportFilterProgress, WithoutACubeNothingIsReportedAndNothingBreaks)
{
    RecordingFilter filter{TtvxNoRegister{}};
    filter.SetShowDialog(false);
    // With no cube no progress is logged, and DoProgress does nothing.
    EXPECT_TRUE(filter.PerformExport());
    filter.DoProgress(3);
    EXPECT_EQ(filter.Log.join(QLatin1Char(' ')), QStringLiteral("start run finish"));
}

TEST(ExportFilterRegistry, KeepsRegistrationOrderAndListsEachFilterOnce)
{
    TtvxExportFilterCollection *list = GetExportFilterCollection();
    const int before = list->Count();
    {
        // Constructing first and second registers them, while hidden stays out of the list.
        RecordingFilter first, second;
        RecordingFilter hidden{TtvxNoRegister{}};
        list->Register(&first);
        // Registering first again and registering null add nothing, so the count is still two
        // more.
        list->Register(nullptr);
        ASSERT_EQ(list->Count(), before + 2);
        EXPECT_EQ(list->Items(before)->Filter, &first);
        EXPECT_EQ(list->Items(before + 1)->Filter, &second);
        EXPECT_TRUE(hidden.NoRegister());
        {
            // A third filter is listed while it lives, and its destructor removes it again.
            RecordingFilter third;
            EXPECT_EQ(list->Count(), before + 3);
        }
        EXPECT_EQ(list->Count(), before + 2);
    }
    EXPECT_EQ(list->Count(), before);
}

TEST(ExportFilterTitles, CaptionOrFixedTextsAndTheHandlerHasTheLastWord)
{
    TwelveSales data;
    RecordingFilter filter{TtvxNoRegister{}};
    filter.SetCube(&data.Cube);
    // Without a caption each title kind has its own fixed text.
    EXPECT_EQ(filter.GetTitle(rtReportHeader), QStringLiteral("Tavren Export"));
    EXPECT_EQ(filter.GetTitle(rtWorksheet), QStringLiteral("Cube data"));
    EXPECT_EQ(filter.GetTitle(rtDataHeader), QStringLiteral("Report Data"));
    data.Cube.SetCaption(QStringLiteral("Nombre: Ventas"));
    EXPECT_EQ(filter.GetTitle(rtWorksheet), QStringLiteral("Nombre: Ventas"));
    EXPECT_EQ(filter.GetTitle(rtDataHeader), QStringLiteral("Nombre: Ventas"));
    // The handler gets the computed title and may change it, so it has the last word.
    filter.OnGetTitle = [](TObject *, TtvxExportTitle t, QString &v) {
        if (t == rtDataHeader)
            v += QStringLiteral("!");
    };
    EXPECT_EQ(filter.GetTitle(rtDataHeader), QStringLiteral("Nombre: Ventas!"));
    filter.SetCube(nullptr);
    EXPECT_EQ(filter.GetTitle(rtWorksheet), QStringLiteral("Cube data"));
}

TEST(ExportFilterStyles, TakesTheCallersClassAndKeepsAnOwnCopy)
{
    RecordingFilter filter{TtvxNoRegister{}};
    // A new filter's styles hold no style, so the last index is -1.
    EXPECT_EQ(filter.Styles()->LastStyleIndex(), -1);
    auto grid = TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr);
    grid->GetStyle(11)->SetFillColor(clRed);
    // SetStyles makes a copy of the caller's own class rather than keeping the pointer.
    filter.SetStyles(grid.get());
    TtvxCustomThemeStyles *copy = filter.Styles();
    ASSERT_NE(dynamic_cast<TtvxSliceGridStyles *>(copy), nullptr);
    EXPECT_NE(copy, grid.get());
    EXPECT_EQ(copy->GetStyle(11)->FillColor(), clRed);

    // Changing the caller's styles leaves the copy alone until SetStyles is called again.
    grid->GetStyle(11)->SetFillColor(clBlue);
    EXPECT_EQ(copy->GetStyle(11)->FillColor(), clRed);
    // With the same class the existing copy is assigned into, so the pointer does not change.
    filter.SetStyles(grid.get());
    EXPECT_EQ(filter.Styles(), copy) << "the same class is only assigned";
    EXPECT_EQ(copy->GetStyle(11)->FillColor(), clBlue);

    auto raw = TtvxCustomThemeStyles::Create<TtvxCustomGridStyles>(nullptr);
    // A different class replaces the copy with one of that class, here holding styles 0 to 7.
    filter.SetStyles(raw.get());
    EXPECT_EQ(typeid(*filter.Styles()), typeid(TtvxCustomGridStyles));
    EXPECT_EQ(filter.Styles()->LastStyleIndex(), 7);
}

TEST(ExportFilterRows, TheCubeGivesRowsAndColumnsUnlessTheHooksDo)
{
    TwelveSales data;
    RecordingFilter filter{TtvxNoRegister{}};
    filter.SetSlice(&data.Slice);
    EXPECT_EQ(filter.Cube(), &data.Cube);
    // From a slice, the cube gives all twelve records, each row index maps to itself, and at least
    // four columns are visible.
    EXPECT_EQ(filter.GetCubeRowCount(), 12);
    EXPECT_EQ(filter.GetCubeRowIndex(5), 5);
    EXPECT_GE(filter.GetCubeColumns()->VisibleCount(), 4);

    filter.SetSlice(nullptr);
    filter.SetCube(&data.Cube);
    // The hooks replace the cube's answers: two rows, row r read as record 11 - r, and no columns.
    filter.OnGetCubeRowCount = [](TObject *, int &v) { v = 2; };
    filter.OnGetCubeRowIndex = [](TObject *, int r, int &v) { v = 11 - r; };
    filter.OnGetCubeColumns = [](TObject *, TtvxCubeDataColumns *c) { c->Clear(); };
    EXPECT_EQ(filter.GetCubeRowCount(), 2);
    EXPECT_EQ(filter.GetCubeRowIndex(1), 10);
    EXPECT_EQ(filter.GetCubeColumns()->VisibleCount(), 0);

    // A later slice export must not call the handlers of the grid that set them.
    filter.SetSlice(&data.Slice);
    // SetSlice clears all three hooks.
    EXPECT_FALSE(filter.OnGetCubeRowCount);
    EXPECT_FALSE(filter.OnGetCubeRowIndex);
    EXPECT_FALSE(filter.OnGetCubeColumns);
    EXPECT_EQ(filter.GetCubeRowCount(), 12);

    // Clearing the slice also drops the cube that came with it.
    filter.SetSlice(nullptr);
    EXPECT_EQ(filter.Cube(), nullptr);
    EXPECT_EQ(filter.GetCubeRowCount(), 0);
}

TEST(ExportFilterRows, AFreedSliceOrCubeIsForgotten)
{
    RecordingFilter filter{TtvxNoRegister{}};
    {
        TwelveSales data;
        // The slice is destroyed at the end of this block, and the filter must drop both pointers.
        filter.SetSlice(&data.Slice);
    }
    EXPECT_EQ(filter.Slice(), nullptr);
    EXPECT_EQ(filter.Cube(), nullptr);
}

} // namespace
