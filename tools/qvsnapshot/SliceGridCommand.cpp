// qvsnapshot slice-grid (--csv FILE | --cube FILE) [the slice flags of tools/common/SliceFlags.h]
//                       [--scale N] [--select C1,R1,C2,R2] -o FILE.png [--clipboard FILE.txt]
// Renders the real slice grid on a real slice; every total shows unless --hide-single-totals.
// --clipboard selects the given cells (default: all), copies them with Ctrl+C and writes the
// Unicode clipboard text.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/common/SliceFlags.h"

#include "views/tvxSliceGrid.h"

#include "platform/widgets/Clipboard.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

using slice_flags::Fail;

struct TOptions {
    TSliceFlags Slice;
    QString Output, Clipboard;
    int Scale = 100;
    QList<int> Select;  // C1, R1, C2, R2; empty: every cell
};

TOptions Parse(const QStringList &args)
{
    TOptions o;
    auto scale = [&](const QString &v) {
        bool ok = false;
        o.Scale = v.toInt(&ok);
        if (!ok || o.Scale < 10 || o.Scale > 400)
            Fail(QStringLiteral("--scale takes a percentage from 10 to 400"));
    };
    auto select = [&](const QString &v) {
        for (const QString &n : slice_flags::SplitList(v)) {
            bool ok = false;
            o.Select << n.toInt(&ok);
            if (!ok || o.Select.last() < 0)
                Fail(QStringLiteral("--select takes C1,R1,C2,R2"));
        }
        if (o.Select.size() != 4)
            Fail(QStringLiteral("--select takes C1,R1,C2,R2"));
    };
    ReadSliceToolFlags(args, 2, o.Slice,
                       {{"-o", FlagInto(o.Output)},
                        {"--clipboard", FlagInto(o.Clipboard)},
                        {"--scale", scale},
                        {"--select", select}});
    CheckSliceFlags(o.Slice);
    if (o.Output.isEmpty())
        Fail(QStringLiteral("-o FILE.png is missing"));
    return o;
}

void Select(TtvxSliceGrid &grid, const QList<int> &rect)
{
    if (rect.isEmpty()) {
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        return;
    }
    grid.DataZone()->SelectCell(rect[0], rect[1], false);
    for (int c = rect[0]; c < rect[2]; ++c)
        QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    for (int r = rect[1]; r < rect[3]; ++r)
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
}

int Run(const TOptions &o)
{
    TFlagSlice flagged(o.Slice); // the flags' layout, or the --layout file's
    TtvxSlice &slice = flagged.Slice;

    TtvxSliceGrid grid;
    grid.resize(900, 520);
    grid.SetScale(o.Scale);
    grid.SetSlice(&slice);
    grid.show();
    QCoreApplication::processEvents();
    Select(grid, o.Select);
    if (!o.Clipboard.isEmpty()) {
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QFile f(o.Clipboard);
        if (!f.open(QIODevice::WriteOnly) || f.write(Clipboard::UnicodeText().toUtf8()) < 0)
            Fail(QStringLiteral("cannot write %1").arg(o.Clipboard));
    }
    // Unpainted areas would keep this colour.
    QImage img(grid.size(), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    grid.render(&img);
    if (!img.save(o.Output, "PNG"))
        Fail(QStringLiteral("cannot write %1").arg(o.Output));
    grid.SetSlice(nullptr);
    return flagged.ScriptErrors.Report(0);
}

} // namespace

int RunSliceGrid(const QStringList &args)
{
    try {
        return Run(Parse(args));
    } catch (const Exception &e) {
        std::fprintf(stderr, "qvsnapshot: %s\n", qPrintable(e.Message));
        return 1;
    }
}
