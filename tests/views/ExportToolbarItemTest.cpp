// The toolbars' export button with the program's own exporters, on a disk that refuses
// the export's first or last write: the user is told why, in Spanish, and the file that
// was there stays as it was, with nothing beside it.

#include "CubeGridFixture.h"
#include "FileSizeLimit.h"

#include "views/tvxCubeGridToolbar.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "export/tvxBIFFExport.h"
#include "export/tvxHTMLExport.h"
#include "export/tvxXMLExport.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Files.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// Answers every save dialog with one file.
class SaveAs : public TDialogService {
public:
    QString FileName;
    bool SaveDialog(TFileDialogRequest &ARequest) override
    {
        ARequest.FileName = FileName;
        return true;
    }
};

struct Exporter {
    const char *Name;
    bool Raw; // from the raw-records grid's toolbar, else from the pivot's
    std::function<std::unique_ptr<TtvxCustomExportFilter>()> Make; // listed in the export menus
    QString Password;                                              // typed in a workbook's options
};

const QByteArray kOld = "the file that was there before\n";

struct ExportToolbarItemTest : ::testing::Test {
    CsvCube data;
    TtvxSlice slice;
    TtvxSliceGrid sliceGrid;
    TtvxSliceGridToolbar sliceToolbar;
    TtvxCubeGrid cubeGrid;
    TtvxCubeGridToolbar cubeToolbar;
    SaveAs dialogs;
    QTemporaryDir files;
    QString password; // what the workbook's options dialog is given

    void SetUp() override
    {
        ASSERT_EQ(GetExportFilterCollection()->Count(), 0) << "a test left a filter listed";
        data.open(salesRecordsCsv(40));
        slice.SetCube(&data.cube);
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Units")), QStringLiteral("Sum"),
                                              af_Sum);
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(0);
        slice.EndUpdate();
        sliceGrid.SetSlice(&slice);
        sliceToolbar.SetSliceGrid(&sliceGrid);
        cubeGrid.SetCube(&data.cube);
        cubeToolbar.SetCubeGrid(&cubeGrid);
        SetDialogService(&dialogs);
        // The options dialogs are accepted as they come, a password typed twice.
        TtvxBIFFExport::OptionsDialog = [this](TtvxBIFFExport *, TtvxBIFFExportOptions &AOptions) {
            AOptions.Password = AOptions.PasswordConfirmation = password;
            return int(mrOk);
        };
        TtvxHTMLExport::OptionsDialog = [](TtvxHTMLExport *, TtvxHTMLExportOptions &) { return int(mrOk); };
        TtvxXMLExport::OptionsDialog = [](TtvxXMLExport *, TtvxXMLExportOptions &) { return int(mrOk); };
    }
    void TearDown() override
    {
        SetDialogService(nullptr);
        TtvxBIFFExport::OptionsDialog = FBIFFDialog;
        TtvxHTMLExport::OptionsDialog = FHTMLDialog;
        TtvxXMLExport::OptionsDialog = FXMLDialog;
    }
    // Clicks the export button of the toolbar the exporter is on, with one filter listed.
    void click(const Exporter &AExporter)
    {
        TtvxCustomToolbar &toolbar = AExporter.Raw ? static_cast<TtvxCustomToolbar &>(cubeToolbar) : sliceToolbar;
        toolbar.UpdateButtons(); // enabled once a filter is listed
        toolbar.ButtonOf(AExporter.Raw ? CubeGridToolbarItems().Items(0) : SliceGridToolbarItems().Items(3))->Click();
    }
    QStringList folder() const { return QDir(files.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    decltype(TtvxBIFFExport::OptionsDialog) FBIFFDialog = TtvxBIFFExport::OptionsDialog;
    decltype(TtvxHTMLExport::OptionsDialog) FHTMLDialog = TtvxHTMLExport::OptionsDialog;
    decltype(TtvxXMLExport::OptionsDialog) FXMLDialog = TtvxXMLExport::OptionsDialog;
};

template <class TFilter>
std::unique_ptr<TtvxCustomExportFilter> Listed()
{
    return std::make_unique<TFilter>(nullptr);
}

TEST_F(ExportToolbarItemTest, AWriteTheDiskRefusesIsToldAndTheFileStaysAsItWas)
{
    const Exporter exporters[] = {
        {"xls", false, Listed<TtvxBIFFExport>},
        {"xls con contraseña", false, Listed<TtvxBIFFExport>, QStringLiteral("Clave ñ 1")},
        {"html", false, Listed<TtvxHTMLExport>},
        {"xmla", false, Listed<TtvxXMLExport>},
        {"xls de registros", true, Listed<TtvxBIFFExport>},
        {"html de registros", true, Listed<TtvxHTMLExport>},
    };
    const QString path = files.filePath(QStringLiteral("ventas.out"));
    dialogs.FileName = path;
    for (const Exporter &e : exporters) {
        const std::unique_ptr<TtvxCustomExportFilter> filter = e.Make();
        password = e.Password;
        click(e); // as the disk takes it whole
        const qint64 size = QFileInfo(path).size();
        ASSERT_GT(size, 0) << e.Name;
        for (const qint64 limit : {qint64(1), size - 1}) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write(kOld);
            old.close();
            const std::optional<QString> said = RunWithFileSizeLimit(limit, [&] { click(e); });
            EXPECT_EQ(said,
                      QStringLiteral("No se pudo escribir el archivo \"%1\": %2.").arg(path, SysErrorMessage(EFBIG)))
                << e.Name << ", " << limit << " of " << size << " bytes";
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), kOld) << e.Name << ", " << limit << " of " << size << " bytes";
            old.close();
            EXPECT_EQ(folder(), QStringList{QStringLiteral("ventas.out")}) << e.Name;
        }
        QFile::remove(path);
    }
}

} // namespace
