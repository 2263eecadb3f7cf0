// The pivot grid's toolbar on a real cube: its buttons, when they are enabled, the file
// dialogs answered by a script, the check and sort buttons and the windows it opens.

#include "CubeGridFixture.h"

#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCubeFile.h"
#include "engine/tvxRes.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Menus.h"

#include <QDialog>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers file dialogs from a queue and every question with one answer.
class ScriptedDialogs : public TDialogService {
public:
    struct Answer {
        QString FileName;
        int FilterIndex = 1;
    };
    // Consumed front first, one entry per open or save dialog; once the queue is empty the next
    // dialog is answered as cancelled.
    std::deque<Answer> answers;
    // Every dialog request, copied as it arrived and before the answer was written into it, so
    // tests can check the Filter, DefaultExt and OverwritePrompt that the toolbar set.
    std::vector<TFileDialogRequest> requests;
    // Every message box text, in order; tests count these to tell whether a question or an error
    // box appeared at all.
    QStringList questions;
    // The result of every message box, whatever its type or buttons; mrYes lets an overwrite
    // question go ahead, and a test sets mrNo to decline it.
    int reply = mrYes;

    // Open and save share one path, so a test that needs to know which dialog ran looks at the
    // recorded request, for example its DefaultExt.
    bool OpenDialog(TFileDialogRequest &r) override { return answer(r); }
    bool SaveDialog(TFileDialogRequest &r) override { return answer(r); }
    int MessageDlg(const QString &AText, TMsgDlgType, TMsgDlgButtons) override
    {
        questions << AText;
        return reply;
    }

private:
    // The request is recorded even when the queue is empty, so a cancelled dialog still shows up
    // in requests.
    bool answer(TFileDialogRequest &r)
    {
        requests.push_back(r);
        if (answers.empty())
            return false;
        // Writes the name and filter line back into the request, the same way a dialog closed with
        // OK would, then drops the used answer.
        r.FileName = answers.front().FileName;
        r.FilterIndex = answers.front().FilterIndex;
        answers.pop_front();
        return true;
    }
};

// A slice whose layout stream is one line naming it, so a test sees what was written
// and read back.
class LayoutSlice : public TtvxSlice {
public:
    // The bytes SaveToStream writes, UTF-8 encoded, so a layout file saved from this slice holds
    // exactly this word and nothing else.
    QString name = QStringLiteral("ventas");
    // Text of the last LoadFromStream; it stays empty until a layout is actually read, which is
    // how tests tell that no layout was loaded.
    QString loaded;
    void SaveToStream(TStream *AStream, TtvxItemsForStoreWithSlice AItems) override
    {
        // Keeps the requested store items so a test can check which parts of the layout the
        // toolbar asked to save.
        saved = AItems;
        const QByteArray bytes = name.toUtf8();
        AStream->Write(bytes.constData(), bytes.size());
    }
    bool LoadFromStream(TStream *AStream) override
    {
        // The buffer is as large as the whole stream, so the single Read takes every byte the file
        // holds and a file written by SaveToStream reads back as name.
        QByteArray bytes(int(AStream->Size()), '\0');
        AStream->Read(bytes.data(), bytes.size());
        loaded = QString::fromUtf8(bytes);
        // Never reports failure, so any error box seen in these tests comes from the toolbar's own
        // handling of the file, not from this parser.
        return true;
    }
    TtvxItemsForStoreWithSlice saved;
};

// Members are built in declaration order, cube data first and toolbar after the grid it points at,
// and destroyed in reverse, so the toolbar goes before the grid, slice and cube it refers to.
struct SliceGridToolbarTest : ::testing::Test {
    CsvCube data;
    LayoutSlice slice;
    TtvxSliceGrid grid;
    TtvxSliceGridToolbar toolbar;
    ScriptedDialogs dialogs;
    // A fresh temporary directory for each test, removed with the fixture, so files from one test
    // never trigger overwrite questions in another.
    QTemporaryDir files;

    void SetUp() override
    {
        // Export filters are listed globally and the export button's enabled state depends on
        // them, so a filter left over from an earlier test would change what these tests see.
        ASSERT_EQ(GetExportFilterCollection()->Count(), 0) << "a test left a filter listed";
        // Seven sales records, the count the cube-file round trips check after reopening.
        data.open(salesRecordsCsv(7));
        slice.SetCube(&data.cube);
        grid.SetSlice(&slice);
        toolbar.SetSliceGrid(&grid);
        // From here on, every file dialog and message box raised by the toolbar goes to dialogs
        // instead of a real window.
        SetDialogService(&dialogs);
    }
    // dialogs dies with the fixture, so the service must be unset before another test can raise a
    // dialog.
    void TearDown() override { SetDialogService(nullptr); }

    // Indexes the fourteen toolbar items, not the toolbar's buttons: Buttons(i) also counts the
    // two dividers, so Buttons(3) is item 2 while button(3) is item 3.
    static TtvxToolbarItemClass item(int AIndex) { return SliceGridToolbarItems().Items(AIndex); }
    TtvxToolButton *button(int AIndex) const { return toolbar.ButtonOf(item(AIndex)); }
    // Entry AEntry of item AButton's dropdown menu; on the open menu, for example, entry 3 is the
    // layout loader and entry 2 is a separator.
    TMenuItem *entry(int AButton, int AEntry) const
    {
        return button(AButton)->DropdownMenu()->Items().Items(AEntry);
    }
    QString path(const char *AName) const { return files.filePath(QLatin1String(AName)); }
    void answer(const QString &AFileName, int AFilterIndex = 1)
    {
        dialogs.answers.push_back({AFileName, AFilterIndex});
    }
    // One flag per toolbar button in Buttons order, dividers included, which gives sixteen entries
    // for the fourteen items.
    std::vector<bool> enabled() const
    {
        std::vector<bool> out;
        for (int i = 0; i < toolbar.ButtonCount(); ++i)
            out.push_back(toolbar.Buttons(i)->Enabled());
        return out;
    }
    // Regions on the rows and the sum of the units.
    void pivot()
    {
        // Begin and end update so the slice rebuilds once, after all three changes are in place.
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Units")),
                                              QStringLiteral("Sum"), af_Sum);
        // Inserting at the X axis's field count places the measures after any column fields; here
        // there are none, so the measures are the only column field.
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
        slice.EndUpdate();
    }
};

TEST_F(SliceGridToolbarTest, FourteenButtonsInTwoDividedGroups)
{
    ASSERT_EQ(SliceGridToolbarItems().Count(), 14);
    QString styles;
    for (int i = 0; i < toolbar.ButtonCount(); ++i)
        styles += QLatin1Char("BCD-|"[toolbar.Buttons(i)->Style()]);
    EXPECT_EQ(styles, QStringLiteral("DD|B|DBCCDDBBBBB"));
    const QStringList hints{"Save", "Load", "Limpiar rejilla", "Exportar a ...", "Transpose",
                            "Ocultar filas con ceros", "Ocultar columnas con ceros",
                            "Tipo de ordenación para filas", "Tipo de ordenación para columnas",
                            "Editar Resúmenes ", "Marcador de datos", "Formato de visualización",
                            "Lista de campos", "Information"};
    for (int i = 0; i < 14; ++i) {
        // Each item's image is the one at its own index in the image list.
        EXPECT_EQ(button(i)->ImageIndex(), i);
        EXPECT_EQ(button(i)->Hint(), hints[i]);
    }
}

TEST_F(SliceGridToolbarTest, WithoutGridSliceOrCubeEveryButtonIsDisabled)
{
    // A listed filter enables the export button; it is unregistered again when filter leaves scope
    // at the end of the test.
    RecordingExportFilter filter(Listed{}, QStringLiteral("Excel"));
    toolbar.UpdateButtons();
    // With grid, slice, cube and filter all present, every real button is enabled and only the two
    // dividers are not.
    std::vector<bool> all(16, true);
    all[2] = all[4] = false;  // the dividers
    EXPECT_EQ(enabled(), all);
    const std::vector<bool> none(16, false);
    // Each link is broken and then restored before the next one, so each expectation tests one
    // missing link; enabled() is read without UpdateButtons, so the buttons follow these changes
    // by themselves.
    slice.SetCube(nullptr);
    EXPECT_EQ(enabled(), none) << "a slice without a cube";
    slice.SetCube(&data.cube);
    grid.SetSlice(nullptr);
    EXPECT_EQ(enabled(), none) << "a grid without a slice";
    grid.SetSlice(&slice);
    toolbar.SetSliceGrid(nullptr);
    EXPECT_EQ(enabled(), none) << "no grid";
}

TEST_F(SliceGridToolbarTest, ExportNeedsARegisteredFilterAndExportsTheSlice)
{
    toolbar.UpdateButtons();
    // No filter is listed yet, so export starts disabled even with grid, slice and cube in place.
    EXPECT_FALSE(button(3)->Enabled());
    RecordingExportFilter filter(Listed{}, QStringLiteral("Excel"));
    toolbar.UpdateButtons();
    ASSERT_TRUE(button(3)->Enabled());
    // Clicking export hands the grid's slice to the filter.
    button(3)->Click();
    EXPECT_EQ(filter.Slice(), &slice);
}

TEST_F(SliceGridToolbarTest, SavingPicksTheFileByTheFilterLineAndReplacesTheExtension)
{
    answer(path("x.txt"), 2);
    button(0)->Click();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].Filter, GetResources()->Get(QStringLiteral("sCubeFilter")) + QLatin1Char('|') +
                                              GetResources()->Get(QStringLiteral("sSchemaFilter")));
    // No default extension is set on this dialog, so the final extension comes only from the
    // chosen filter line.
    EXPECT_TRUE(dialogs.requests[0].DefaultExt.isEmpty());
    // The typed extension is replaced rather than added to: x.txt becomes x.mds, and no x.txt is
    // left behind.
    EXPECT_FALSE(QFile::exists(path("x.txt")));
    ASSERT_TRUE(QFile::exists(path("x.mds")));
    // A layout save asks for groups, filters and charts.
    EXPECT_TRUE((slice.saved == TtvxItemsForStoreWithSlice{tvxiss_Groups, tvxiss_Filters, tvxiss_Charts}));

    answer(path("x.mds"));
    // The layout written just above is read back through the open menu, and its content is the
    // slice's name.
    entry(1, 3)->Click();  // the open menu's layout entry
    EXPECT_EQ(slice.loaded, QStringLiteral("ventas"));

    answer(path("x.txt"), 1);
    button(0)->Click();
    ASSERT_TRUE(QFile::exists(path("x.mdc")));
    TtvxCube reopened;
    ASSERT_TRUE(reopened.LoadFromFile(path("x.mdc")));
    EXPECT_EQ(reopened.SourceHolder()->RecordsCount(), 7);
    // Neither save asked anything: x.mds and x.mdc were each new when written.
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Texts longer than a cube file holds go into it cut, and the save says how many.
TEST_F(SliceGridToolbarTest, ASaveThatCutsTextsSaysHowMany)
{
    // Seventy thousand characters, more than the 65535 that the message and the reopened caption
    // show a cube file keeps.
    const QString longText(70000, QLatin1Char('x'));
    // Caption alone gives one cut text; caption plus description gives two, and the message words
    // the count to match.
    const struct {
        bool Description;
        const char *Told;
    } cases[] = {{false, "pero un texto era"}, {true, "pero 2 textos eran"}};
    for (const auto &c : cases) {
        // Cleared per case so each case sees only its own message.
        dialogs.questions.clear();
        data.cube.SetCaption(longText);
        data.cube.SetDescription(c.Description ? longText : QString());
        answer(path("largo.mdc"), 1);
        button(0)->Click();
        ASSERT_EQ(dialogs.questions.size(), 1) << c.Told;
        EXPECT_TRUE(dialogs.questions[0].startsWith(QStringLiteral("El cubo se guardó, pero"))) << c.Told;
        EXPECT_TRUE(dialogs.questions[0].contains(QLatin1String(c.Told))) << qPrintable(dialogs.questions[0]);
        EXPECT_TRUE(dialogs.questions[0].contains(QStringLiteral("65535"))) << qPrintable(dialogs.questions[0]);
        // Removed so the next case's save does not meet an existing file and add an overwrite
        // question to the count.
        QFile::remove(path("largo.mdc"));
    }
    // The file is written all the same, with the texts cut.
    dialogs.reply = mrYes;
    answer(path("largo.mdc"), 1);
    button(0)->Click();
    TtvxCube reopened;
    ASSERT_TRUE(reopened.LoadFromFile(path("largo.mdc")));
    // The reopened caption is the first 65535 characters of the long text.
    EXPECT_EQ(reopened.Caption(), longText.left(65535));
    EXPECT_EQ(reopened.SourceHolder()->RecordsCount(), 7);
}

TEST_F(SliceGridToolbarTest, AnExistingFileUnderTheFinalNameIsAskedAbout)
{
    {
        // A file already sits under the name the save will end up using.
        QFile old(path("x.mds"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    dialogs.reply = mrNo;
    answer(path("x.txt"), 2);
    button(0)->Click();
    // The dialog's own overwrite prompt is off, since it would only check the typed name; the
    // toolbar asks about the final name itself.
    EXPECT_FALSE(dialogs.requests.back().OverwritePrompt) << "the dialog would ask about x.txt";
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].contains(path("x.mds")));
    QFile kept(path("x.mds"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Declining the question leaves the old content untouched.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    kept.close();

    dialogs.reply = mrYes;
    // A bare name through the save menu's layout entry: that dialog carries DefaultExt "mds", and
    // accepting the overwrite question replaces the old bytes with the slice's layout.
    answer(path("x"));
    entry(0, 1)->Click();  // the save menu's layout entry
    EXPECT_EQ(dialogs.requests.back().DefaultExt, QStringLiteral("mds"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("ventas"));
}

TEST_F(SliceGridToolbarTest, TheOpenButtonGoesByTheExtensionWithCase)
{
    {
        // A layout file whose extension is in upper case, holding "otra".
        TMemoryStream layout;
        layout.Write("otra", 4);
        layout.SaveToFile(path("l.MDS"));
    }
    answer(path("l.MDS"));
    button(1)->Click();
    // The open button matches the extension with case, so l.MDS is not taken for a layout and
    // nothing is loaded.
    EXPECT_TRUE(slice.loaded.isEmpty());
    QStringList captions;
    for (int i = 0; i < button(1)->DropdownMenu()->Items().Count(); ++i)
        captions << entry(1, i)->Caption;
    EXPECT_EQ(captions, (QStringList{"Cargar cubo", "Load additional cube", "-", "Cargar plantilla"}));
    int seenIndex = -1;
    // The handler sees the index of the clicked open-menu entry and sets AUse to true; the layout
    // entry still loads the file after it returns.
    toolbar.OnMenuItemClick = [&](TtvxCustomToolbar *, TtvxToolbarItemClass, int AMenuIndex, bool &AUse) {
        seenIndex = AMenuIndex;
        AUse = true;
    };
    answer(path("l.MDS"));
    entry(1, 3)->Click();
    EXPECT_EQ(seenIndex, 3);
    // Through the layout entry the extension no longer matters, and the file's content arrives in
    // the slice.
    EXPECT_EQ(slice.loaded, QStringLiteral("otra"));
}

TEST_F(SliceGridToolbarTest, AnUnreadableLayoutFileGoesToTheErrorBox)
{
    // The file does not exist, so the open button shows exactly one message and reads no layout.
    answer(path("gone.mds"));
    button(1)->Click();
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(slice.loaded.isEmpty());
}

// "Cargar cubo" and "Load additional cube" of a file that cannot be read (cut
// short, or of other fields) tell the file and the fault in the error box; the
// open cube keeps its records and caption.
TEST_F(SliceGridToolbarTest, ACubeFileThatCannotBeReadGoesToTheErrorBoxAndTheCubeStays)
{
    data.cube.SetCaption(QStringLiteral("Ventas"));
    TMemoryStream whole;
    data.cube.SaveToStream(whole, TCompressionLevel::clMax);
    // The first half of a real cube file, which the first two cases expect to be reported as
    // compressed data ending early.
    const QByteArray cut = whole.Bytes().left(int(whole.Size() / 2));
    CsvCube other;
    other.open(QStringLiteral("Zona:string\nNorte\n"));
    TMemoryStream foreign;
    // A valid cube file, but over a field set different from the open cube's, which the append
    // entry refuses.
    other.cube.SaveToStream(foreign, TCompressionLevel::clMax);
    const struct {
        int entry;
        const char *name;
        QByteArray bytes;
        const char *told; // the start of the message, before the file
        // A phrase the message must contain after the file name.
        const char *fault;
    } cases[] = {
        {0, "cortado.mdc", cut, "No se cargó el cubo de", "Los datos comprimidos terminan antes de tiempo"},
        {1, "cortado.mdc", cut, "No se anexaron los registros de", "Los datos comprimidos terminan antes de tiempo"},
        {1, "zonas.mdc", foreign.Bytes(), "No se anexaron los registros de", "otros campos"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each case writes its own bytes, so the second case overwrites the file the first one
        // wrote under the same name.
        f.write(c.bytes);
        f.close();
        dialogs.questions.clear();
        answer(path(c.name));
        entry(1, c.entry)->Click();
        ASSERT_EQ(dialogs.questions.size(), 1);
        // The message starts with the case's opening words, then the quoted path, a colon and a
        // space, before the fault text.
        EXPECT_TRUE(
            dialogs.questions[0].startsWith(QStringLiteral("%1 \"%2\": ").arg(QString::fromUtf8(c.told), path(c.name))))
            << dialogs.questions[0].toStdString();
        EXPECT_TRUE(dialogs.questions[0].contains(QString::fromUtf8(c.fault))) << dialogs.questions[0].toStdString();
        // After each failure the open cube is still active, keeps its seven records and its
        // caption, and the slice still points at it.
        EXPECT_TRUE(data.cube.Active());
        EXPECT_EQ(data.cube.SourceHolder()->RecordsCount(), 7);
        EXPECT_EQ(data.cube.Caption(), QStringLiteral("Ventas"));
        EXPECT_EQ(slice.Cube(), &data.cube);
    }
}

TEST_F(SliceGridToolbarTest, HideZerosFollowsTheSliceAndTogglesIt)
{
    toolbar.UpdateButtons();
    // Whatever the slice starts with, two clicks must flip the setting and then restore it.
    const bool initial = slice.HideRowZeros();
    button(5)->Click();
    EXPECT_EQ(slice.HideRowZeros(), !initial);
    // The check button's Down state mirrors the slice setting after each click.
    EXPECT_EQ(button(5)->Down(), !initial);
    button(5)->Click();
    EXPECT_EQ(slice.HideRowZeros(), initial);
    slice.SetHideColZeros(true);  // as a layout load does; the grid's alert refreshes
    // No UpdateButtons call: the column check follows a change made directly on the slice.
    EXPECT_TRUE(button(6)->Down());
}

TEST_F(SliceGridToolbarTest, SortMenusShowAndSetTheAxisSortKind)
{
    // Only the column axis is changed, so the rows menu shows the row axis's own default kind.
    slice.XAxisContainer()->SetDefaultTypeSort(md_tsa_ByTotalValue);
    for (const auto &[b, container] :
         {std::pair{7, slice.YAxisContainer()}, std::pair{8, slice.XAxisContainer()}}) {
        std::vector<bool> checks;
        // The hook captures the check marks when the dropdown pops up, instead of a menu being
        // shown.
        SetPopupHook([&](TPopupMenu *AMenu, QPoint) {
            for (int i = 0; i < AMenu->Items().Count(); ++i)
                checks.push_back(AMenu->Items().Items(i)->Checked);
        });
        button(b)->Click();
        SetPopupHook(nullptr);
        // For the rows, button 7, the marks read true, false, false; for the columns, button 8,
        // they read false, true, false, because the columns were set to sort by total value.
        EXPECT_EQ(checks, (std::vector<bool>{b == 7, b == 8, false}));
        // The third entry switches that axis to sort by the selection.
        entry(b, 2)->Click();
        EXPECT_EQ(container->DefaultTypeSort(), md_tsa_BySelected);
    }
    // The captions cross over: rows are sorted by the focused column and columns by the focused
    // row.
    EXPECT_EQ(entry(7, 2)->Caption, QStringLiteral("Ordenar según columna enfocada"));
    EXPECT_EQ(entry(8, 2)->Caption, QStringLiteral("Ordenar según fila enfocada"));
}

TEST_F(SliceGridToolbarTest, TheMeasureButtonsOpenTheEditorOnTheFocusedCellsMeasure)
{
    std::vector<std::pair<TtvxMeasureField *, int>> opened;
    // Replaces the measure editor window with a recorder that checks grid and slice and keeps the
    // measure and the page opened.
    SetMeasureEditorOpener([&](TtvxSliceGrid *AGrid, TtvxSlice *ASlice, TtvxMeasureField *AMeasure, int APage) {
        EXPECT_EQ(AGrid, &grid);
        EXPECT_EQ(ASlice, &slice);
        opened.emplace_back(AMeasure, APage);
    });
    toolbar.UpdateButtons();
    for (int b : {9, 10, 11})
        button(b)->Click();
    EXPECT_TRUE(opened.empty()) << "no measure, nothing selected";
    pivot();
    // Cell (0, 0) is on the only measure, so each button opens the editor on the Sum measure.
    grid.DataZone()->SelectCell(0, 0, false);
    for (int b : {9, 10, 11})
        button(b)->Click();
    SetMeasureEditorOpener(nullptr);
    TtvxMeasureField *sum = slice.MeasuresContainer()->GetMeasure(0);
    // Buttons 9, 10 and 11 open the same measure on pages 0, 3 and 4.
    EXPECT_EQ(opened, (std::vector<std::pair<TtvxMeasureField *, int>>{{sum, 0}, {sum, 3}, {sum, 4}}));
}

// With the last measure deleted, the measure buttons find no measure on any cell and do nothing.
TEST_F(SliceGridToolbarTest, WithNoMeasureLeftTheMeasureButtonsDoNothing)
{
    bool opened = false;
    SetMeasureEditorOpener([&](TtvxSliceGrid *, TtvxSlice *, TtvxMeasureField *, int) { opened = true; });
    for (const bool onRows : {false, true}) {
        SCOPED_TRACE(onRows ? "measures on the rows" : "measures on the columns");
        // Cleared at the start of each round so the second round builds its layout from scratch.
        slice.Clear();
        pivot();
        if (onRows)
            slice.YAxisContainer()->InsertMeasuresFieldAtPos(1);
        // The only measure is deleted, leaving the measures field in place with nothing in it.
        slice.MeasuresContainer()->DeleteMeasure(0);
        for (int col = 0; col < 2; ++col) {
            grid.DataZone()->SelectCell(col, 0, false);
            for (int b : {9, 10, 11})
                EXPECT_NO_THROW(button(b)->Click()) << "button " << b << ", column " << col;
        }
    }
    SetMeasureEditorOpener(nullptr);
    EXPECT_FALSE(opened);
}

TEST_F(SliceGridToolbarTest, ClearTransposeFieldListAndInformation)
{
    pivot();
    toolbar.UpdateButtons();
    button(4)->Click();
    // After the transpose, Region, the only row field, has become the only column caption field.
    EXPECT_EQ(slice.GetFieldsOfRegion(rf_CapXAx)->Count(), 1) << "the regions went to the columns";
    TtvxSliceGrid *listed = nullptr;
    // The field list window is replaced by a recorder of the grid it was asked for.
    SetFieldListOpener([&](TtvxSliceGrid *AGrid) { listed = AGrid; });
    button(12)->Click();
    SetFieldListOpener(nullptr);
    EXPECT_EQ(listed, &grid);
    QString caption;
    // Modal forms are answered with mrOk instead of being shown, and their title is kept.
    SetModalHook([&](QDialog *AForm) {
        caption = AForm->windowTitle();
        return mrOk;
    });
    button(13)->Click();
    SetModalHook(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Cube information"));
    // Clear removes the column fields and all measures.
    button(2)->Click();
    EXPECT_EQ(slice.GetFieldsOfRegion(rf_CapXAx)->Count(), 0);
    EXPECT_EQ(slice.MeasuresContainer()->Count(), 0);
}

TEST(SliceGridToolbarLifetime, AGoneGridDisablesTheButtons)
{
    CsvCube data;
    data.open(salesRecordsCsv(2));
    TtvxSlice slice;
    slice.SetCube(&data.cube);
    TtvxSliceGridToolbar toolbar;
    {
        // The grid lives only inside this block while the toolbar outlives it.
        TtvxSliceGrid grid;
        grid.SetSlice(&slice);
        toolbar.SetSliceGrid(&grid);
        EXPECT_TRUE(toolbar.Buttons(0)->Enabled());
    }
    // Once the grid is destroyed, the toolbar's link to it reads null and its buttons turn off
    // without any further call.
    EXPECT_EQ(toolbar.SliceGrid(), nullptr);
    EXPECT_FALSE(toolbar.Buttons(0)->Enabled());
}

} // namespace
