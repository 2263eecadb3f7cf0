#include "GridWalkSequences.h"

namespace {

TScriptedStep OnHeader(bool rows, const char *caption, QStringList menu)
{
    TScriptedStep step;
    step.Rows = rows;
    step.Caption = QString::fromUtf8(caption);
    step.Menu = std::move(menu);
    return step;
}

TScriptedStep OnFieldButton(bool rows, const char *caption, QStringList menu)
{
    TScriptedStep step = OnHeader(rows, caption, std::move(menu));
    step.Kind = TScriptedStep::skFieldButton;
    return step;
}

// The first data cell right-clicked, then MENU's entries.
TScriptedStep OnFirstCell(QStringList menu)
{
    TScriptedStep step;
    step.Kind = TScriptedStep::skFirstCell;
    step.Menu = std::move(menu);
    return step;
}

// The data cell under the row header ROW and the column header COLUMN double-clicked.
TScriptedStep OnCell(const char *row, const char *column)
{
    TScriptedStep step;
    step.Kind = TScriptedStep::skCellRecords;
    step.Caption = QString::fromUtf8(row);
    step.ColumnCaption = QString::fromUtf8(column);
    return step;
}

// A step after which no header cell shows its caption.
TScriptedStep Removing(TScriptedStep step)
{
    step.Removes = true;
    return step;
}

// The grid toolbar's items by place (views/tvxSliceGridToolbar.cpp).
enum TToolbarItem { tiSave = 0, tiOpen = 1, tiTranspose = 4, tiHideRowZeros = 5, tiHideColZeros = 6, tiRowSort = 7 };

TScriptedStep OnToolbar(TToolbarItem button, QStringList menu = {})
{
    TScriptedStep step;
    step.Kind = TScriptedStep::skToolbar;
    step.Button = button;
    step.Menu = std::move(menu);
    step.Transposes = button == tiTranspose;
    return step;
}

// STEP, its dialog's line edits given the texts of TYPED (by name) and accepted.
TScriptedStep Typing(TScriptedStep step, QMap<QString, QString> typed)
{
    step.Typed = std::move(typed);
    return step;
}

// The layout saved to FILE through the toolbar and opened from it again.
std::vector<TScriptedStep> Reloaded(const char *file)
{
    TScriptedStep save = OnToolbar(tiSave, {"sSchemaSave"}), open = OnToolbar(tiOpen, {"sSchemaLoad"});
    save.File = open.File = QString::fromLatin1(file);
    return {save, open};
}

// The steps of PARTS one after another.
std::vector<TScriptedStep> Joined(std::initializer_list<std::vector<TScriptedStep>> parts)
{
    std::vector<TScriptedStep> steps;
    for (const std::vector<TScriptedStep> &part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

constexpr bool kRows = true, kColumns = false;

// A level folded whole stays folded through a layout: on the rows of START, the value OUT of the
// field of BUTTON filtered out and the level folded at the value KEPT; the layout saved and
// opened, then the filter cleared; the value that comes back comes folded, and so does every
// value once the next layout is saved and opened.
TWalkSequence FoldedThroughLayouts(const char *name, const char *start, const char *button, const char *out,
                                   const char *kept)
{
    return {name, start,
            Joined({{Removing(OnHeader(kRows, out, {"sFilterOutThisItem"})), OnHeader(kRows, kept, {"sCollapseAll"})},
                    Reloaded("walk-fold.mds"),
                    {OnFieldButton(kRows, button, {"sClearFilter"})},
                    Reloaded("walk-fold-again.mds"),
                    {OnHeader(kRows, out, {"sExpand"}), OnHeader(kRows, kept, {"sExpand"})}})};
}

std::vector<TWalkSequence> MakeSequences()
{
    return {
        // A field's fold mark must follow a filter that leaves only folded values.
        {"a filter, a fold of one value, then only that value kept",
         "measures last on the columns",
         {Removing(OnHeader(kRows, "Sur", {"sFilterOutThisItem"})), OnHeader(kRows, "Norte", {"sCollapse"}),
          OnHeader(kRows, "Norte", {"sFilterOutAllOtherItems"}), OnHeader(kRows, "Norte", {"sExpandAll"}),
          OnHeader(kRows, "Norte", {"sCollapseAll"})}},
        // Hiding zero rows goes with the rows when they become the columns.
        {"hidden zero rows, then Transpose",
         "zero rows hidden",
         {OnToolbar(tiTranspose), OnToolbar(tiTranspose), OnToolbar(tiHideRowZeros), OnToolbar(tiHideColZeros),
          OnToolbar(tiTranspose)}},
        // A sort by values is sorted again on the new values and kept by the layout.
        {"a sort by totals, then filters",
         "measures last on the columns",
         {OnToolbar(tiRowSort, {"sSortByTotals"}), Removing(OnHeader(kColumns, "2023", {"sFilterOutThisItem"})),
          OnFieldButton(kRows, "Region", {"sSort", "sDescending"}),
          Removing(OnHeader(kRows, "Kiwi", {"sFilterOutThisItem"}))}},
        // A calculated measure has no record values for an additional total to aggregate.
        {"an additional grand total of a calculated measure",
         "a calculated measure in PascalScript",
         {OnHeader(kRows, "Grand total", {"sGrandTotal", "sAvgCaption"}),
          OnHeader(kRows, "Grand total", {"sGrandTotal", "sCountCaption"}),
          OnHeader(kRows, "Grand total", {"sGrandTotal", "sStdDevCaption"})}},
        // A node the user hid shows no more.
        {"a hide of one node",
         "measures last on the columns",
         {Removing(OnHeader(kRows, "Norte", {"sHideNode"})), OnHeader(kRows, "Pera", {"sHideNode"}),
          Removing(OnHeader(kColumns, "2024", {"sHideNode"})), OnHeader(kRows, "Sur", {"sShowHiddenNodes"})}},
        FoldedThroughLayouts("a level of a plain field folded, its layout opened, values back through a filter",
                             "measures last on the columns", "Region", "Sur", "Norte"),
        FoldedThroughLayouts("a level of a date part folded, its layout opened, values back through a filter",
                             "date parts", "Año_Fecha", "2024", "2023"),
        // A measure whose name is cleared in its editor is still the one its formula reads by that
        // name, in the grid as in its layout.
        {"a measure's name cleared in its editor", "a calculated measure in PascalScript",
         Joined({{Typing(OnFirstCell({"sProperties"}), {{QStringLiteral("edName"), QString()}})},
                 Reloaded("walk-name.mds")})},
        // A level of groups takes its field's direction, and an opened group shows each of its
        // members under it, the last one too, sorted either way.
        {"a grouped level sorted descending, its groups opened",
         "groups and Other",
         {OnFieldButton(kRows, "Product", {"sSort", "sDescending"}), OnHeader(kRows, "Other", {"sExpandGroup"}),
          OnHeader(kRows, "Frutas de hueso", {"sExpandGroup"}),
          OnFieldButton(kRows, "Product", {"sSort", "sAscending"})}},
        // The window of a cell's records lists that cell's, for a leaf cell as for a total.
        {"the records of a leaf cell and of a total",
         "measures last on the columns",
         {OnCell("Pera", "Units"), OnCell("Grand total", "Amount"), OnCell("Ciruela", "Amount")}},
    };
}

} // namespace

QString TScriptedStep::Describe() const
{
    QString entries = Menu.isEmpty() ? QString() : QStringLiteral(" › ") + Menu.join(QStringLiteral(" › "));
    for (auto it = Typed.cbegin(); it != Typed.cend(); ++it)
        entries += QStringLiteral(", \"%1\" typed into %2").arg(it.value(), it.key());
    switch (Kind) {
    case skHeader:
        return QStringLiteral("right-click the %1 header \"%2\"%3")
            .arg(QLatin1String(Rows ? "row" : "column"), Caption, entries);
    case skFieldButton:
        return QStringLiteral("right-click the %1 button \"%2\"%3")
            .arg(QLatin1String(Rows ? "row" : "column"), Caption, entries);
    case skFirstCell:
        return QStringLiteral("right-click the first data cell%1").arg(entries);
    case skCellRecords:
        return QStringLiteral("double-click the cell of row \"%1\" and column \"%2\"").arg(Caption, ColumnCaption);
    case skToolbar:
        break;
    }
    return QStringLiteral("grid toolbar item %1%2").arg(Button).arg(entries);
}

const std::vector<TWalkSequence> &WalkSequences()
{
    static const std::vector<TWalkSequence> kSequences = MakeSequences();
    return kSequences;
}
