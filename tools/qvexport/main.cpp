// qvexport: runs one exporter on a slice named by the shared slice flags.
//   qvexport (--csv FILE | --cube FILE) [--rows ..] [--cols ..] [--page ..] [--measures ..]
//            [--filter ..] [--hide-single-totals]
//            --format xls|html|html-excel|xml-rowset|xml-dataset|xml-datapacket|xmla
//                     (a "-raw" suffix exports the cube's records instead of the pivot)
//            -o OUT [--password PW] [--repeat-values] [--caption TEXT]
// Exit status 3: the workbook was written, but texts longer than a cell holds were cut
// (how many is said on stderr).

#include "tools/common/SliceFlags.h"
#include "tools/common/ToolMain.h"

#include "export/tvxBIFFExport.h"
#include "export/tvxHTMLExport.h"
#include "export/tvxXMLExport.h"
#include "views/tvxGridStyles.h"
#include "platform/rtl/ProcessObjects.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include <map>
#include <memory>
#include <optional>

namespace {

// Caption stays null unless --caption is given, so an empty caption can still be set. Password is
// optional so that no password differs from an empty one; only the xls filter reads it.
struct TOptions {
    TSliceFlags Slice;
    QString Format, Out, Caption;
    std::optional<QString> Password;
    bool RepeatValues = false;
};

TOptions Parse(const QStringList &args)
{
    TOptions o;
    // Flags are read from the first argument on, after the program name; the slice flags fill
    // Slice and the rest fill the fields here.
    ReadSliceToolFlags(args, 1, o.Slice,
                       {{"--format", FlagInto(o.Format)},
                        {"-o", FlagInto(o.Out)},
                        {"--password", [&](const QString &v) { o.Password = v; }},
                        {"--caption", FlagInto(o.Caption)},
                        {"--repeat-values", [&](const QString &) { o.RepeatValues = true; }, true}});
    CheckSliceFlags(o.Slice);
    if (o.Format.isEmpty() || o.Out.isEmpty())
        slice_flags::Fail(QStringLiteral("give --format and -o OUT"));
    return o;
}

// Gets the format with any "-raw" already removed by Run. xls and both html forms are built
// directly; any other name must be a key of kXml, else Fail is called with the unknown name.
std::unique_ptr<TtvxCustomExportFilter> MakeFilter(const QString &format, const TOptions &o)
{
    if (format == QLatin1String("xls")) {
        auto f = std::make_unique<TtvxBIFFExport>(TtvxNoRegister{});
        f->SetRepeatValues(o.RepeatValues);
        if (o.Password)
            f->SetPassword(*o.Password);
        return f;
    }
    if (format == QLatin1String("html") || format == QLatin1String("html-excel")) {
        auto f = std::make_unique<TtvxHTMLExport>(TtvxNoRegister{});
        f->SetRepeatValues(o.RepeatValues);
        // One HTML class serves both names; "html" picks hfHTML and "html-excel" picks hfExcel.
        f->SetHTMLFormat(format == QLatin1String("html") ? hfHTML : hfExcel);
        return f;
    }
    static const std::map<QString, TtvxXMLFormat> kXml{{"xml-rowset", xfRowset},
                                                      {"xml-dataset", xfDataset},
                                                      {"xml-datapacket", xfDataPacket},
                                                      {"xmla", xfXMLA}};
    const auto it = kXml.find(format);
    if (it == kXml.end())
        slice_flags::Fail(QStringLiteral("unknown --format %1").arg(format));
    auto f = std::make_unique<TtvxXMLExport>(TtvxNoRegister{});
    f->SetXMLFormat(it->second);
    return f;
}

int Run(const TOptions &o)
{
    TFlagSlice flagged(o.Slice);
    TtvxCube &cube = flagged.Cube;
    TtvxSlice &slice = flagged.Slice;
    if (!o.Caption.isNull())
        cube.SetCaption(o.Caption);

    // "xml-dataset-raw" ends in "-raw", so chopped(4) leaves "xml-dataset", and MakeFilter picks
    // xfDataset.
    const bool raw = o.Format.endsWith(QLatin1String("-raw"));
    const QString format = raw ? o.Format.chopped(4) : o.Format;
    std::unique_ptr<TtvxCustomExportFilter> filter = MakeFilter(format, o);
    filter->SetShowDialog(false);
    filter->SetFileName(o.Out);
    // A raw export takes the cube's records with no slice and grid styles; a pivot export takes
    // the slice with slice styles.
    if (raw) {
        filter->SetSlice(nullptr);
        filter->SetCube(&cube);
        filter->SetStyles(TtvxCustomThemeStyles::Create<TtvxCustomGridStyles>(nullptr).get());
    } else {
        filter->SetSlice(&slice);
        filter->SetStyles(TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr).get());
    }
    filter->PerformExport();
    // The output file's absence is the only failure checked here; the message names an XML for
    // Analysis export run without a slice, as with "xmla-raw".
    if (!QFileInfo::exists(o.Out))
        slice_flags::Fail(QStringLiteral("nothing was written (an XML for Analysis export needs a slice)"));
    int status = 0;
    // Only the BIFF filter counts cut texts; any cut gives status 3 and a count on stderr.
    if (const auto *biff = dynamic_cast<const TtvxBIFFExport *>(filter.get()); biff && biff->CutTexts() > 0) {
        std::fprintf(stderr, "qvexport: %d text(s) longer than %d characters cut to fit a cell\n", biff->CutTexts(),
                     TtvxBIFFExport::MaxCellText);
        status = 3;
    }
    // The status is passed to the flagged slice's script-error report, and the tool exits with
    // what that returns.
    return flagged.ScriptErrors.Report(status);
}

} // namespace

// main appends the shared slice flags' usage to this text for --help.
const char kUsage[] =
    "usage: qvexport SLICE --format FORMAT -o OUT [--password PW] [--repeat-values] [--caption TEXT]\n"
    "Runs one exporter on the slice. FORMAT: xls, html, html-excel, xml-rowset, xml-dataset,\n"
    "xml-datapacket or xmla; a \"-raw\" suffix exports the cube's records instead of the pivot.\n"
    "Exit status 3: the workbook was written with texts longer than a cell holds cut.\n";

int main(int argc, char **argv)
{
    // Help is answered before any Qt application object is made.
    if (AnswerHelp(argc, argv, QLatin1String(kUsage) + SliceFlagsUsage()))
        return 0;
    QCoreApplication app(argc, argv);
    TProcessObjects processObjects;
    return RunTool("qvexport", [&] { return Run(Parse(app.arguments())); });
}
