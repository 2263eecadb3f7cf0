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

struct Options {
    TSliceFlags Slice;
    QString Output, Clipboard;
    int Scale = 100;
    QList<int> Select;  // C1, R1, C2, R2; empty: every cell
};

Options parse(const QStringList &args)
{
    Options o;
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

void select(TtvxSliceGrid &AGrid, const QList<int> &ARect)
{
    if (ARect.isEmpty()) {
        QTest::keyClick(&AGrid, Qt::Key_A, Qt::ControlModifier);
        return;
    }
    AGrid.DataZone()->SelectCell(ARect[0], ARect[1], false);
    for (int c = ARect[0]; c < ARect[2]; ++c)
        QTest::keyClick(&AGrid, Qt::Key_Right, Qt::ShiftModifier);
    for (int r = ARect[1]; r < ARect[3]; ++r)
        QTest::keyClick(&AGrid, Qt::Key_Down, Qt::ShiftModifier);
}

int run(const Options &o)
{
    TFlagSlice flagged(o.Slice); // the flags' layout, or the --layout file's
    TtvxSlice &slice = flagged.Slice;

    TtvxSliceGrid grid;
    grid.resize(900, 520);
    grid.SetScale(o.Scale);
    grid.SetSlice(&slice);
    grid.show();
    QCoreApplication::processEvents();
    select(grid, o.Select);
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
    return 0;
}

} // namespace

int RunSliceGrid(const QStringList &AArgs)
{
    try {
        return run(parse(AArgs));
    } catch (const Exception &e) {
        std::fprintf(stderr, "qvsnapshot: %s\n", qPrintable(e.Message));
        return 1;
    }
}
