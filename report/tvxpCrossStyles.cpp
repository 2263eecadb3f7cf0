/*
 * Builds the built-in sheet of cross-tab styles from a table of ten colour sets, chooses where the
 * style file lives, and loads a sheet from that file or, when it does not exist, from the built-in
 * sheet's XML. Every built-in style gets the same 17 named items. An item's colours come from its
 * kind: header, the single "cell" item, or cell total. Two styles, picked by their place in the
 * table, change a few items.
 */
#include "report/tvxpCrossStyles.h"

#include "platform/report/ReportTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The position of each name matters: kindOf and the bold rule below test indices, not names.
const char *const itemNames[17] = {"cellheader",   "cell",         "column",       "colgrand",      "coltotal",
                                   "row",          "rowgrand",     "rowtotal",     "corner",        "cellrowtotal",
                                   "cellrowgrand", "cellcoltotal", "cellcolgrand", "cellfulltotal", "cellfullgrand",
                                   "cellrowtotalcolgrand", "cellrowgrandcoltotal"};

enum ItemKind { Header, Cell, CellTotal };

ItemKind kindOf(int AItem)
{
    // Index 1 ("cell") is Cell and indices 9 to 16 are the eight cell totals. Index 0
    // ("cellheader") and 2 to 8 take the header colours.
    return AItem == 1 ? Cell : AItem >= 9 ? CellTotal : Header;
}

// One built-in style: the colours of its header items, its "cell" item and its eight cell
// total items, and their frame colours (-1: none written).
struct BuiltIn {
    const char *Name;
    qint64 HeaderColor, CellColor, TotalColor;
    qint64 HeaderFrame, CellFrame, TotalFrame;
    // Only a style that gives an eighth value (here "Gray and Orange") gets a header font colour
    // other than 0.
    qint64 HeaderFont = 0;
};

const qint64 noFill = 536870911;
// Each row gives the name, then the header, cell and total colours, then the header, cell and
// total frames, and optionally the header font. Two styles use noFill for their cell and total
// colours.
const BuiltIn builtIns[10] = {
    {"White", 16777215, 16777215, 16777215, -1, -1, -1},
    {"Gray", 14211288, 15790320, 15790320, 16777215, 16777215, 16777215},
    {"Orange", 4643583, 10218495, 16777215, 16777215, 16777215, -1},
    {"Green", 42107, 53918, 53918, 16777215, 16777215, 16777215},
    {"Green and Orange", 52376, 52479, 52479, 16777215, 16777215, 16777215},
    {"Blue", 16629143, 16700346, 16700346, 16777215, 16777215, 16777215},
    {"Blue and White", 16629143, noFill, noFill, 16777215, 14211288, 14211288},
    {"Gray and Orange", 8421504, 52479, 52479, 16777215, 16777215, 16777215, 16777215},
    {"Blue and Orange", 16629143, 7000063, 7000063, 16777215, 16777215, 16777215},
    {"Orange and White", 7000063, noFill, noFill, 16777215, 14211288, 16777215},
};

} // namespace

QByteArray tvxpBuiltInCrossStyles()
{
    TrpxStyles sheet;
    for (const BuiltIn &b : builtIns) {
        TrpxStyle &style = sheet.FindOrAdd(QLatin1String(b.Name));
        // These two styles are found by their address, so they must stay at positions 0 and 9 of
        // the table.
        const bool whiteStyle = &b == &builtIns[0], orangeAndWhite = &b == &builtIns[9];
        for (int i = 0; i < 17; ++i) {
            TrpxStyleItem &item = style.FindOrAdd(QLatin1String(itemNames[i]));
            const QString name = QLatin1String(itemNames[i]);
            const ItemKind kind = kindOf(i);
            // For example, i = 3 ("colgrand") is a Header item, so it takes b.HeaderColor.
            item.Color = TColor(kind == Header ? b.HeaderColor : kind == Cell ? b.CellColor : b.TotalColor);
            qint64 frame = kind == Header ? b.HeaderFrame : kind == Cell ? b.CellFrame : b.TotalFrame;
            // The last two total items of "Orange and White" keep the cells' frame colour.
            if (orangeAndWhite && i >= 15)
                frame = b.CellFrame;
            if (frame >= 0)
                item.FrameColor = TColor(frame);
            // Items that are not headers always get font colour 0.
            item.FontColor = TColor(kind == Header ? b.HeaderFont : 0);
            // Only the "White" style changes the font of its grand cell totals;
            // "cellrowtotalcolgrand" and "cellrowgrandcoltotal" also contain "grand".
            if (whiteStyle && kind == CellTotal && name.contains(QLatin1String("grand")))
                item.FontColor = 52376;
            // Bold goes to colgrand, coltotal, rowgrand and rowtotal (3, 4, 6, 7) and to every
            // cell total. "column" (2), "row" (5), "corner" (8), "cellheader" and "cell" stay
            // plain.
            const bool bold = (i >= 3 && i <= 7 && i != 5) || kind == CellTotal;
            item.FontStyle = bold ? 1 : 0;
            item.FrameTyp = 15;
        }
    }
    QByteArray xml = sheet.SaveToXml();
    return xml;
}

QString tvxpCrossStylesFile()
{
    const QString program = QDir(ProgramFolder()).filePath(QStringLiteral("crossstyles.xml"));
    const QFileInfo folder(ProgramFolder());
    // An existing file in the program folder is used even when that folder cannot be written.
    if (QFileInfo::exists(program) || folder.isWritable())
        return program;
    // A program folder the user cannot write (an installed program): the user's own folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The folder is created here, so a later save into the returned path has somewhere to go.
    QDir().mkpath(config);
    return QDir(config).filePath(QStringLiteral("crossstyles.xml"));
}

void tvxpLoadCrossStyles(TrpxStyles &ASheet)
{
    const QString file = tvxpCrossStylesFile();
    // With no file, the built-in sheet is used; nothing is written to disk here.
    if (!QFileInfo::exists(file)) {
        ASheet.LoadFromXml(tvxpBuiltInCrossStyles());
        return;
    }
    try {
        ASheet.LoadFromFile(file);
    } catch (const Exception &e) {
        // The reader's reason alone would not say which file to mend or remove.
        QString why = e.Message;
        // The first letter is lowered so the reason reads on after the colon; the empty check
        // keeps an empty message from being indexed.
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        // The new message quotes the file path before the reader's reason.
        throw ERpxError(QStringLiteral("No se pueden leer los estilos de las tablas cruzadas \"%1\": %2").arg(file, why));
    }
}
