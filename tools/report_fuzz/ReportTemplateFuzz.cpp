// libFuzzer target: any bytes given to the report template reader must load or fail
// with an exception, never crash, overrun or allocate without bound. Cross-tabs read
// their stored templates and sizes once bound to an active cube, so every loaded
// cross-tab and chart is bound to one before the input is done with; charts then draw
// themselves, playing any stored picture.
#include "report/tvxpChartView.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpRegistration.h"

#include "tools/common/CsvCube.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>

namespace {

TtvxCube *ActiveCube()
{
    static QTemporaryDir dir;
    static TCsvCubeSource source;
    static TtvxCube cube(nullptr);
    if (!cube.Active()) {
        const QString path = dir.filePath(QStringLiteral("seed.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("Region:string,Year:integer,Amount:float\nNorth,2020,1\nSouth,2021,2\n");
        f.close();
        source.OpenCube(cube, path);
    }
    return &cube;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "report_template_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static TProcessObjects processObjects;
    tvxpRegisterReportObjects();
    ActiveCube();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A report cube opens the cube file it names: keep the fuzzer off the disk.
    if (bytes.contains("FileName"))
        return 0;
    TrpxReport report;
    try {
        report.LoadFromBytes(bytes);
        if (report.Pages().empty())
            return 0;
        auto *cube = new TtvxpCube(report.Pages().front());
        cube->SetCube(ActiveCube());
        std::vector<TrpxComponent *> all;
        report.AllObjects(all);
        for (TrpxComponent *o : all)
            if (auto *cross = dynamic_cast<TtvxpCrossView *>(o))
                cross->SetCube(cube);
            else if (auto *chart = dynamic_cast<TtvxpChartView *>(o)) {
                QImage image(64, 48, QImage::Format_RGB32);
                QPainter painter(&image);
                chart->Draw(painter, 0.1, 0.1, 0, 0);
                chart->SetCube(cube);
            }
    } catch (const Exception &) {
    }
    return 0;
}

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
