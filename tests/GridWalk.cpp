/*
 * Drives the slice grid through a walk of user actions and checks it after each one. TGridWalk
 * builds a TWalkScene: a cube, a slice, a grid, a chart, their toolbars and the exporters. It then
 * installs itself as the dialog service and as the modal and popup hooks, so every message, input,
 * file dialog, modal dialog and menu the program opens is answered from TWalkChoices. Step picks a
 * random action and a scripted Step replays a named menu, file or typed text; both run their work
 * under Checked and end in Finish, which paints and checks the grid against the records. A failed
 * check throws TWalkFailure, which Walk catches into the TGridWalkResult; the walk object is torn
 * down before that result is returned.
 */
#include "GridWalk.h"

#include "GridWalkActed.h"
#include "GridWalkAxisView.h"
#include "GridWalkCompare.h"
#include "GridWalkControls.h"
#include "GridWalkDetail.h"
#include "GridWalkLiveChecks.h"
#include "GridWalkPainted.h"
#include "GridWalkSequences.h"
#include "GridWalkStarts.h"

#include "views/tvxChart.h"
#include "views/tvxChartToolBar.h"
#include "views/tvxFieldEditor.h"
#include "views/tvxPopupWindow.h"
#include "views/tvxSliceAxisZone.h"
#include "views/tvxSliceDataZone.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"
#include "views/tvxSliceItemsZone.h"

#include "export/tvxBIFFExport.h"
#include "export/tvxHTMLExport.h"
#include "export/tvxXMLExport.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"
#include "platform/chart/ChartLayout.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/ToolBar.h"

#include "tests/views/SalesRecordsCube.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Takes its choices from the stored bytes first, one byte per choice in order, and only then from
// the generator. This lets a walk be replayed from a fixed input. For example, with count 5 and
// next byte 12 the choice is 12 % 5 = 2.
int TWalkChoices::Below(int count)
{
    // A zero or negative count gives 0 and uses up neither a byte nor a generator value.
    if (count <= 0)
        return 0;
    if (used_ < size_)
        return bytes_[used_++] % count;
    return int(generator_() % std::uint64_t(count));
}

// Builds the one-line tally that Report prints after the fault.
QString TGridWalkResult::Figures() const
{
    QStringList notFromRecords;
    // Each reason a cell was not computed from the records, with its tally, as "reason count".
    for (auto it = NotFromRecords.cbegin(); it != NotFromRecords.cend(); ++it)
        notFromRecords << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    // The twenty-three placeholders are filled in order by the chained arg calls below; the last
    // one is "none" when no reason was tallied.
    return QStringLiteral("%1 steps, %2 dialogs, %3 comparisons of %4 cells, %5 with differences in shape "
                          "explained (by a fold %6, a hide %7, a sort %8), %9 folded levels opened through their "
                          "filters; %10 cells equal to their records (%11 of calculated measures; %12 aggregates met "
                          "three values or more, %13 a missing value), %14 percentages and ranks and %15 other texts "
                          "as their records give them, %16 captions as their members give them, %17 nodes shown and "
                          "%18 totals placed as their records and settings say, %19 orders checked against their "
                          "sort, %20 cells and %21 headers painted with their text, %22 windows of a cell's records "
                          "listing them; not computed from the records: %23")
        .arg(Steps)
        .arg(Dialogs)
        .arg(Comparisons)
        .arg(CellsCompared)
        .arg(ComparisonsSkipped)
        .arg(SkippedBy[scFold])
        .arg(SkippedBy[scHide])
        .arg(SkippedBy[scSort])
        .arg(FoldsThroughFilters)
        .arg(CellsFromRecords)
        .arg(FormulaCells)
        .arg(CellsOfSeveralValues.size())
        .arg(CellsWithMissingValue.size())
        .arg(TextsFromRecords)
        .arg(ValueTexts)
        .arg(CaptionsRead)
        .arg(NodesShown)
        .arg(TotalsPlaced)
        .arg(OrdersChecked)
        .arg(PaintedCells)
        .arg(PaintedCaptions)
        .arg(DetailWindows)
        .arg(notFromRecords.isEmpty() ? QStringLiteral("none") : notFromRecords.join(QStringLiteral(", ")));
}

// An empty reason is not tallied. It is kept as UnnamedSkip, with "a cell" when nothing is named,
// and CheckGrid turns it into a failure.
void TGridWalkResult::NotComputed(const QString &what, const QString &why)
{
    if (why.isEmpty()) {
        UnnamedSkip = what.isEmpty() ? QStringLiteral("a cell") : what;
        return;
    }
    // The tally key is "what by why", or just why when what is empty. For example, what "a rank"
    // and why "a filter" count under "a rank by a filter".
    ++NotFromRecords[what.isEmpty() ? why : QStringLiteral("%1 by %2").arg(what, why)];
}

// Rebuilds the walk as the bytes a replay reads: the start as one byte, then the seed's eight
// bytes from the highest down. For example, start 3 and seed 258 give the hex input
// 030000000000000102.
QString TGridWalkResult::Report(int start, std::uint64_t seed) const
{
    // The same walk as an input of grid_walk_fuzz: the start, then the seed's bytes.
    QByteArray input(1, char(start));
    // Shifts 56, 48, …, 0 take the seed's bytes in big-endian order; char(start) keeps only the
    // start's low byte.
    for (int shift = 56; shift >= 0; shift -= 8)
        input += char((seed >> shift) & 0xff);
    return QStringLiteral("%1\nstart %2 (%3), seed %4 (grid_walk_fuzz input %5), after %6; the actions:\n  %7")
        .arg(Fault, QString::number(start), GridWalkStartName(start), QString::number(seed),
             QString::fromLatin1(input.toHex()), Figures(), Log.join(QStringLiteral("\n  ")));
}

namespace {

// --- faults ---

// Texts the run-time library raises on a broken invariant: an error box with one of them
// is a fault of the program, never an answer to what the user did.
const char *const kFaultTexts[] = {
    "out of bounds", "out of range", "access violation", "invalid pointer", "abstract", "nullptr", "std::", "vector",
    "bad_",          "assert"};

// Any listed text found anywhere in the message, ignoring case, marks it as a fault. For example,
// "Index out of range" matches "out of range".
bool IsFaultText(const QString &text)
{
    for (const char *f : kFaultTexts)
        if (text.contains(QLatin1String(f), Qt::CaseInsensitive))
            return true;
    return false;
}

// Refusals the program answers a request it cannot carry out with, in an error box of their
// own: a workbook sheet larger than the format holds.
const char *const kRefusalTexts[] = {"un libro de Excel 97-2003 admite como máximo"};

// Unlike IsFaultText, this match is case-sensitive and compares the UTF-8 decoded refusal text.
bool IsRefusalText(const QString &text)
{
    for (const char *r : kRefusalTexts)
        if (text.contains(QString::fromUtf8(r)))
            return true;
    return false;
}

// A failed check of a step; the walk ends with its text.
struct TWalkFailure {
    // The message that Walk stores as the result's Fault.
    QString Text;
};

// Whether FILE is of a kind the file dialog's filter ("Text|*.a;*.b|...") offers, other than "*.*".
bool OfferedKind(const QString &filter, const QString &file)
{
    // The filter alternates description and pattern list. For example, "Text|*.a;*.b" splits into
    // ["Text", "*.a;*.b"], so only the odd parts are patterns, each split at ';'.
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString &pattern : parts[i].split(QLatin1Char(';'))) {
            const QString p = pattern.trimmed();
            // "*.*" and "*" count as offering the file. Any other pattern is matched as a wildcard
            // against the file name alone, ignoring case.
            if (p == QLatin1String("*.*") || p == QLatin1String("*") ||
                QRegularExpression::fromWildcard(p, Qt::CaseInsensitive).match(QFileInfo(file).fileName()).hasMatch())
                return true;
        }
    // A filter with no pattern part (fewer than two pieces) offers every file. One whose patterns
    // all fail to match does not.
    return parts.size() < 2;
}

// --- the scene ---

struct TWalkScene {
    // Members are destroyed in reverse order, so the exporters and views go before the slice and
    // the cube. The destructor also detaches each view first.
    CsvCube data; // the cube and the folder its dialogs' files go to
    TtvxSlice slice;
    TtvxSliceGrid grid;
    TtvxSliceGridToolbar toolbar;
    TtvxChart chart;
    TtvxChartToolBar chartToolbar;
    // Registered for the export buttons while they live.
    TtvxBIFFExport xlsExport;
    TtvxHTMLExport htmlExport;
    TtvxXMLExport xmlExport;

    // The cube is attached and opened before the start's layout is applied. The layout goes inside
    // one BeginUpdate/EndUpdate pair, so the slice rebuilds once.
    TWalkScene(const TWalkStart &start, bool hideTotalForSingleValue)
    {
        slice.SetCube(&data.cube);
        data.open(WalkSalesCsv(start.Records, start.ZeroSouthAndWest));
        slice.BeginUpdate();
        slice.SetHideTotalForSingleValue(hideTotalForSingleValue);
        start.Lay(slice);
        slice.EndUpdate();
        // The grid gets its slice only after the layout is laid, so its first build already shows
        // the start.
        grid.resize(640, 360);
        grid.SetSlice(&slice);
        toolbar.SetSliceGrid(&grid);
        grid.show();
        chart.resize(420, 260);
        chart.SetSlice(&slice);
        chart.SetActive(true);
        // The chart is placed 30 pixels below the grid in screen coordinates, so the two windows
        // do not overlap.
        chart.move(grid.mapToGlobal(QPoint(0, grid.height() + 30)));
        chart.show();
        chartToolbar.SetChart(&chart);
    }
    // Detaches in the reverse order of attaching, so no view or toolbar still points at the slice
    // or chart when the members are freed.
    ~TWalkScene()
    {
        chartToolbar.SetChart(nullptr);
        chart.SetSlice(nullptr);
        toolbar.SetSliceGrid(nullptr);
        grid.SetSlice(nullptr);
        slice.SetCube(nullptr);
    }
};

// Pending deferred deletes are delivered first, then the other queued events. Objects closed by a
// step are therefore gone before the next check reads the grid.
void FlushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString Describe(const QPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

// --- the walk ---

class TGridWalk : public TDialogService {
public:
    // The first choice of every walk decides whether totals of single values are hidden. The
    // exporters' opener is saved so the destructor can put it back.
    TGridWalk(const TWalkStart &start, TWalkChoices &choices, TGridWalkResult &result)
        : choices_(choices), result_(result), controls_(choices, [this](const QString &line) { Note(line); }),
          opener_(TtvxCustomExportFilter::DocumentOpener)
    {
        const bool hideSingleTotals = choices_.Chance(50);
        Note(QStringLiteral("start with the totals of single values %1")
                 .arg(QLatin1String(hideSingleTotals ? "hidden" : "shown")));
        scene_ = std::make_unique<TWalkScene>(start, hideSingleTotals);
        // Keeps the start's script text, its language and its calculated measures, which
        // CheckLiveGrid uses to judge formula cells.
        formulas_ = {scene_->slice.GetScript()->Text(), scene_->slice.GetScriptLanguage(), start.Formulas};
        // The hooks are installed after the scene is laid out, and from then on every dialog and
        // popup of the program is answered by this walk.
        SetDialogService(this);
        SetModalHook([this](QDialog *dialog) { return AnswerModal(dialog); });
        SetPopupHook([this](TPopupMenu *menu, QPoint) { ChooseEntry(menu); });
        // What an export writes stays where it is: no program is opened on it.
        TtvxCustomExportFilter::DocumentOpener = [](const QString &) { return true; };
    }
    // The scene goes while the hooks still answer whatever its closing asks.
    ~TGridWalk() override
    {
        // A popup left open is closed first: one that outlives its slice reads freed fields
        // (issue 84, item 3), which the walk does not look for at its end.
        std::vector<TtvxSliceCustomItemsZone *> strips = Strips();
        // The field list zone is added so that its popup is closed too.
        strips.push_back(Grid().FieldsZone());
        for (TtvxSliceCustomItemsZone *z : strips)
            if (z->PopupWindow())
                z->PopupWindow()->CloseUp(true);
        // Deferred deletes from the closed popups run while the slice still lives. The scene is
        // then freed while the dialog service and hooks are still set.
        FlushEvents();
        scene_.reset();
        FlushEvents();
        // The static opener and the hooks are restored or cleared only after the scene is gone,
        // and the events of that teardown are flushed last.
        TtvxCustomExportFilter::DocumentOpener = opener_;
        SetPopupHook(nullptr);
        SetModalHook(nullptr);
        SetDialogService(nullptr);
        FlushEvents();
    }

    // The table's order is what Below indexes into. RightClick, RightClickButton and Drag appear
    // twice, so each has 2 chances in 17 against 1 in 17 for the others.
    void Step()
    {
        using TAction = void (TGridWalk::*)();
        static const TAction kActions[] = {
            &TGridWalk::RightClick,
            &TGridWalk::RightClick,
            &TGridWalk::RightClickButton,
            &TGridWalk::RightClickButton,
            &TGridWalk::KeyboardMenu,
            &TGridWalk::GridButton,
            &TGridWalk::ChartButton,
            &TGridWalk::Export,
            &TGridWalk::Drag,
            &TGridWalk::Drag,
            &TGridWalk::Key,
            &TGridWalk::Resize,
            &TGridWalk::Click,
            &TGridWalk::DetailWindow,
            &TGridWalk::Popup,
            &TGridWalk::FieldList,
            &TGridWalk::ChartMouse,
        };
        // Consumes one choice to pick the action.
        const TAction action = kActions[choices_.Below(int(std::size(kActions)))];
        // Clears the per-step state: no other-kind file opened yet, and no right-click place for
        // the menu-entry check.
        otherKindOpened_ = false;
        menuAt_ = QPoint();
        // The action and the events it posts run inside Checked, so an escaping exception becomes
        // a failure or an accepted error box. Finish then checks the result.
        Checked([&] {
            (this->*action)();
            FlushEvents();
        });
        Finish();
    }
    // A step of a fixed sequence, through the grid's own menus and toolbar.
    void Step(const TScriptedStep &step)
    {
        Note(step.Describe());
        otherKindOpened_ = false;
        menuAt_ = QPoint();
        // The picture of the slice is taken only when the step transposes; it is compared after
        // the step.
        const TGridPicture before = step.Transposes ? PictureOf(scene_->slice) : TGridPicture{};
        // These three fields are read by ChooseScripted, AnswerScriptedFile and AnswerTyped while
        // the step runs, and each of those empties the one it uses.
        scripted_ = step.Menu;
        scriptedFile_ = step.File;
        scriptedTyped_ = step.Typed;
        Checked([&] {
            Scripted(step);
            FlushEvents();
        });
        // scripted_ is still filled only when no popup menu reached ChooseScripted, which empties
        // it. An earlier fault is kept in preference.
        if (!scripted_.isEmpty() && fault_.isEmpty())
            fault_ = QStringLiteral("no menu with \"%1\" opened").arg(scripted_.join(QStringLiteral(" › ")));
        // scriptedTyped_ is still filled only when no modal dialog reached AnswerTyped, which
        // clears it.
        if (!scriptedTyped_.isEmpty() && fault_.isEmpty())
            fault_ = QStringLiteral("no dialog opened to take what the step types");
        // Cleared so that dialogs opened by later random steps are not answered as this step's.
        scripted_.clear();
        scriptedFile_.clear();
        scriptedTyped_.clear();
        // A fault told during the step ends the walk before the transposition is compared.
        CheckFault();
        if (step.Transposes)
            Fail(CompareTransposed(before, PictureOf(scene_->slice)));
        Finish();
        // After Finish, a removing step must leave no header of its caption on the chosen axis.
        if (QPoint at; step.Removes && HeaderAt(step.Rows, step.Caption, at))
            Fail(QStringLiteral("\"%1\" still shows after the step").arg(step.Caption));
    }
    // The grid made large enough to show every header cell of the walk's cubes.
    void ShowWhole()
    {
        // Logged like a random resize, so that Report lists it with the actions.
        Note(QStringLiteral("resize to %1x%2").arg(kWholeSize.width()).arg(kWholeSize.height()));
        Grid().resize(kWholeSize);
        FlushEvents();
    }
    // The grid checked against itself, the cube's records and a fresh slice of its layout, and
    // what it paints against the slice.
    void CheckGrid()
    {
        // Each check throws on its first fault, so a later check runs only when the earlier ones
        // pass.
        Checked([&] {
            Fail(CheckLiveGrid(scene_->slice, scene_->data.cube, result_, &formulas_));
            Fail(CompareWithFreshSlice(scene_->slice, scene_->data.cube, result_));
            Fail(CheckPaintedCells(Grid(), result_));
        });
        // A cell the checks skipped without a reason fails the walk even when every check passed.
        if (!result_.UnnamedSkip.isEmpty())
            Fail(QStringLiteral("the walk left %1 unchecked without naming why").arg(result_.UnnamedSkip));
    }

    // --- the dialogs: every answer at random ---
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        // Only the replies whose buttons the box shows are offered. A box with none of these four
        // answers mrOk.
        static const std::pair<TMsgDlgBtn, int> kReplies[] = {
            {mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel}};
        std::vector<int> offered;
        for (const auto &[button, reply] : kReplies)
            if (buttons & button)
                offered.push_back(reply);
        const int reply = offered.empty() ? mrOk : offered[size_t(choices_.Below(int(offered.size())))];
        Note(QStringLiteral("    message %1 \"%2\" -> %3").arg(int(type)).arg(text).arg(reply));
        // Only error-type boxes are judged by their text. The fault is stored rather than thrown,
        // and CheckFault raises it when the step finishes.
        if (type == mtError && IsFaultText(text))
            fault_ = QStringLiteral("an error box tells of a fault: \"%1\"").arg(text);
        return reply;
    }
    void ShowMessage(const QString &text) override
    {
        Note(QStringLiteral("    message \"%1\"").arg(text));
        if (IsFaultText(text))
            fault_ = QStringLiteral("a message tells of a fault: \"%1\"").arg(text);
    }
    bool InputQuery(const QString &caption, const QString &, QString &value) override
    {
        // The pick ranges over the six texts plus two more, and those two cancel. So a query is
        // cancelled 2 times in 8, for example on picks 6 and 7.
        static const char *const kTexts[] = {"Otros", "Grupo 1", "", "Ventas 2024", "x", "Año/Mes"};
        const int pick = choices_.Below(int(std::size(kTexts)) + 2);
        if (pick >= int(std::size(kTexts))) {
            Note(QStringLiteral("    input \"%1\" cancelled").arg(caption));
            return false;
        }
        value = QString::fromUtf8(kTexts[pick]);
        Note(QStringLiteral("    input \"%1\" -> \"%2\"").arg(caption, value));
        return true;
    }
    // Any file the walk wrote, of the kind asked for or not.
    bool OpenDialog(TFileDialogRequest &request) override
    {
        // A scripted step's file comes before any random answer.
        if (AnswerScriptedFile(request))
            return true;
        // Only files named walk*, which SaveDialog writes into the cube's folder, can be opened.
        const QStringList files = QDir(scene_->data.dir.path()).entryList({QStringLiteral("walk*")}, QDir::Files);
        // With no such file, or in one case out of four, the dialog is cancelled.
        if (files.isEmpty() || choices_.Chance(25)) {
            Note(QStringLiteral("    open \"%1\" cancelled").arg(request.Title));
            return false;
        }
        request.FileName = scene_->data.dir.filePath(files[choices_.Below(int(files.size()))]);
        request.FilterIndex = 1;
        const bool offered = OfferedKind(request.Filter, request.FileName);
        // Sticky for the step. It lets Checked accept the error box the program raises for a file
        // of the wrong kind.
        otherKindOpened_ = otherKindOpened_ || !offered;
        Note(QStringLiteral("    open \"%1\" -> %2%3")
                 .arg(request.Title, QFileInfo(request.FileName).fileName(),
                      offered ? QString() : QStringLiteral(" (a file of another kind)")));
        return true;
    }
    bool SaveDialog(TFileDialogRequest &request) override
    {
        if (AnswerScriptedFile(request))
            return true;
        if (choices_.Chance(25)) {
            Note(QStringLiteral("    save \"%1\" cancelled").arg(request.Title));
            return false;
        }
        // The default extension loses a leading dot, so a DefaultExt of ".xls" gives a name such
        // as "walk1.xls".
        QString ext = request.DefaultExt.isEmpty() ? QStringLiteral("dat") : request.DefaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        // Saves go to walk0 to walk2 only, so the folder stays small and later opens find these
        // files.
        request.FileName = scene_->data.dir.filePath(QStringLiteral("walk%1.%2").arg(choices_.Below(3)).arg(ext));
        Note(QStringLiteral("    save \"%1\" -> %2").arg(request.Title, QFileInfo(request.FileName).fileName()));
        return true;
    }

private:
    // Every line goes to the result's log, which Report joins under the fault.
    void Note(const QString &line) { result_.Log << line; }
    // The file the step of a sequence names, when it names one.
    bool AnswerScriptedFile(TFileDialogRequest &request)
    {
        // Every file dialog of the step gets the same named file, always at filter index 1.
        if (scriptedFile_.isEmpty())
            return false;
        request.FileName = scene_->data.dir.filePath(scriptedFile_);
        request.FilterIndex = 1;
        Note(QStringLiteral("    file dialog -> %1").arg(scriptedFile_));
        return true;
    }

    // Runs a part of a step; an exception that escapes it is a fault, as the program's
    // error box would show it. A file of another kind than a file dialog asked for, and an
    // export larger than its format holds, are refused with an error box of their own: that is
    // an answer.
    void Checked(const std::function<void()> &work)
    {
        // A failure already raised passes through unchanged, so nested Checked calls and Fail keep
        // their own text.
        try {
            work();
        } catch (const TWalkFailure &) {
            throw;
        } catch (const Exception &e) {
            // An Exception counts as the program's answer only when this step opened a file of
            // another kind or the text is a known refusal, and never when it also reads as a
            // fault.
            if ((otherKindOpened_ || IsRefusalText(e.Message)) && !IsFaultText(e.Message)) {
                Note(QStringLiteral("    error box \"%1\"").arg(e.Message));
                return;
            }
            throw TWalkFailure{QStringLiteral("an exception escaped: \"%1\"").arg(e.Message)};
        } catch (const std::exception &e) {
            throw TWalkFailure{QStringLiteral("an exception escaped: %1").arg(QString::fromUtf8(e.what()))};
        } catch (...) {
            throw TWalkFailure{QStringLiteral("an exception of no known kind escaped")};
        }
    }
    void CheckFault()
    {
        // The stored fault is thrown as is; the walk ends with it, so it is not cleared.
        if (!fault_.isEmpty())
            throw TWalkFailure{fault_};
    }
    static void Fail(const QString &fault)
    {
        if (!fault.isEmpty())
            throw TWalkFailure{fault};
    }
    // What every step ends with: no fault told, the grid painted and checked.
    void Finish()
    {
        // The order is: a stored fault first, then painting under Checked, then acted_'s check of
        // what the menu entry did, then the step counted, then the grid checks.
        CheckFault();
        Checked([&] { Paint(); });
        Fail(acted_.Check(scene_->slice));
        // The step is counted before CheckGrid, so a walk that fails the grid check still reports
        // the step that broke it.
        ++result_.Steps;
        CheckGrid();
    }

    // --- the menus and dialogs a step opens ---

    // One visible, enabled entry, submenus too, chosen and clicked as the user does; in a step
    // of a sequence the entries it names.
    void ChooseEntry(TPopupMenu *menu)
    {
        // A scripted step's menu is answered only from its named entries.
        if (!scripted_.isEmpty())
            return ChooseScripted(menu);
        // Descends from the root while the chosen entry has children, so the loop ends on a leaf
        // that is clicked.
        TMenuItem *item = &menu->Items();
        QString path;
        while (item->Count() > 0) {
            std::vector<TMenuItem *> offered;
            for (int i = 0; i < item->Count(); ++i) {
                TMenuItem *e = item->Items(i);
                // Separators, whose caption is "-", and hidden or disabled entries are never
                // chosen.
                if (e->Visible && e->Enabled && e->Caption != QLatin1String("-"))
                    offered.push_back(e);
            }
            // One time in twenty, at any level, the menu is closed without a choice.
            if (offered.empty() || choices_.Chance(5)) {
                Note(QStringLiteral("  menu%1 closed").arg(path));
                return;
            }
            item = offered[size_t(choices_.Below(int(offered.size())))];
            path += QStringLiteral(" › ") + item->Caption;
        }
        Note(QStringLiteral("  menu%1").arg(path));
        // The place and caption are recorded before the click, so Finish's acted_ check can
        // compare the slice with what the entry should do.
        acted_.Record(Grid(), menuAt_, item->Caption);
        item->Click();
    }

    // The entries the step of a sequence names, each visible and enabled, clicked.
    void ChooseScripted(TPopupMenu *menu)
    {
        // std::exchange empties scripted_ at once. Step treats an empty list as "a menu was
        // reached".
        TMenuItem *item = &menu->Items();
        for (const QString &key : std::exchange(scripted_, {})) {
            // Each key is a resource name, turned into the caption the menu shows.
            const QString caption = GetResources()->Get(key);
            QStringList offered;
            TMenuItem *next = nullptr;
            for (int i = 0; i < item->Count(); ++i) {
                TMenuItem *e = item->Items(i);
                if (e->Visible && e->Enabled)
                    offered << e->Caption;
                if (e->Visible && e->Enabled && e->Caption == caption)
                    next = e;
            }
            // A missing entry records a fault that lists the visible, enabled captions at that
            // level, joined by '|'.
            if (!next) {
                fault_ = QStringLiteral("the menu offers no entry \"%1\": %2").arg(caption, offered.join(u'|'));
                return;
            }
            item = next;
        }
        Note(QStringLiteral("  menu › %1").arg(item->Caption));
        acted_.Record(Grid(), menuAt_, item->Caption);
        item->Click();
    }

    // Shown, its controls used (a nested dialog answered the same way, up to three deep),
    // then accepted through its own OK button, so that its checks run, or cancelled.
    int AnswerModal(QDialog *dialog)
    {
        // TDeeper raises depth_ for this dialog and lowers it again on every return, including
        // from nested dialogs.
        ++result_.Dialogs;
        const QString name =
            QStringLiteral("%1 \"%2\"").arg(QLatin1String(dialog->metaObject()->className()), dialog->windowTitle());
        struct TDeeper {
            int &Depth;
            explicit TDeeper(int &depth) : Depth(++depth) {}
            ~TDeeper() { --Depth; }
        } deeper(depth_);
        Note(QStringLiteral("    dialog %1%2").arg(name, depth_ > 1 ? QStringLiteral(" (nested)") : QString()));
        // The QPointer shows whether using the controls freed the dialog.
        QPointer<QDialog> alive(dialog);
        // The result is reset to 0, so a nonzero result afterwards means the dialog closed itself.
        dialog->setResult(0);
        dialog->show();
        QCoreApplication::processEvents();
        // Each modal dialog is checked as a possible records window for aimedCell_; only the first
        // fault of the step is kept.
        if (const QString fault = CheckDetailWindow(*dialog, scene_->slice, scene_->data.cube, aimedCell_, result_);
            !fault.isEmpty() && fault_.isEmpty())
            fault_ = fault;
        // OpenRecordsAt reads this flag after its double-click to tell whether a records window
        // opened.
        detailOpened_ = detailOpened_ || DetailGridOf(*dialog);
        if (!scriptedTyped_.isEmpty())
            return AnswerTyped(dialog, name);
        // The top-level dialog gets 0 to 4 uses of its controls and a nested one 0 to 2. Nested
        // dialogs are allowed only while depth_ is below 3.
        controls_.Use(dialog, choices_.Below(depth_ == 1 ? 5 : 3), depth_ < 3, dialog);
        if (!alive) {
            fault_ = QStringLiteral("the dialog %1 was freed while it was being answered").arg(name);
            return mrCancel;
        }
        // A dialog its controls closed returns its own result, and 0 is returned as mrCancel.
        if (dialog->result() != 0 || !dialog->isVisible()) {
            Note(QStringLiteral("    dialog %1 closed itself with %2").arg(name).arg(dialog->result()));
            dialog->hide();
            return dialog->result() == 0 ? mrCancel : dialog->result();
        }
        QAbstractButton *ok = TWalkControls::OkButton(dialog);
        // Cancelled 40 times in 100. A dialog without an OK button is hidden and answered mrOk.
        if (choices_.Chance(40) || !ok) {
            Note(QStringLiteral("    dialog %1 %2")
                     .arg(name, ok ? QStringLiteral("cancelled") : QStringLiteral("closed")));
            dialog->hide();
            return ok ? mrCancel : mrOk;
        }
        Note(QStringLiteral("    dialog %1 accepted").arg(name));
        ok->click();
        // A result still 0 after OK, for example when the dialog's checks refused to close, is
        // reported as mrCancel.
        const int reply = dialog->result() == 0 ? mrCancel : dialog->result();
        dialog->hide();
        return reply;
    }

    // The dialog of a step of a sequence: its line edits given what the step types, then its OK.
    int AnswerTyped(QDialog *dialog, const QString &name)
    {
        // Keys are object names of line edits inside the dialog. A missing one records a fault and
        // cancels.
        for (auto it = scriptedTyped_.cbegin(); it != scriptedTyped_.cend(); ++it) {
            auto *edit = dialog->findChild<QLineEdit *>(it.key());
            if (!edit) {
                fault_ = QStringLiteral("the dialog %1 has no line edit %2").arg(name, it.key());
                return mrCancel;
            }
            Note(QStringLiteral("    \"%1\" typed into %2").arg(it.value(), it.key()));
            edit->setText(it.value());
        }
        // Cleared so Step can tell that the typed text reached a dialog.
        scriptedTyped_.clear();
        QAbstractButton *ok = TWalkControls::OkButton(dialog);
        if (!ok) {
            fault_ = QStringLiteral("the dialog %1 has no OK button").arg(name);
            return mrCancel;
        }
        Note(QStringLiteral("    dialog %1 accepted").arg(name));
        ok->click();
        const int reply = dialog->result() == 0 ? mrCancel : dialog->result();
        dialog->hide();
        return reply;
    }

    // --- where to act ---

    TtvxSliceGrid &Grid() { return scene_->grid; }
    // The column, row and page strips, in that order.
    std::vector<TtvxSliceCustomItemsZone *> Strips()
    {
        return {Grid().XDimsZone(), Grid().YDimsZone(), Grid().PageDimsZone()};
    }
    // Each coordinate lies in [Left, Left+Width). For example, Left 10 and width 5 give x from 10
    // to 14; a zero width gives Left.
    QPoint PointIn(const TRect &r) { return {r.Left + choices_.Below(r.Width()), r.Top + choices_.Below(r.Height())}; }
    // A point of a visible zone of the grid, or any point of it.
    QPoint AnyPoint()
    {
        // Only zones that are visible and have a positive client area are candidates.
        TZoneList &zones = Grid().Zones();
        std::vector<TZone *> shown;
        for (int i = 0; i < zones.Count(); ++i)
            if (zones[i]->Visible() && zones[i]->ClientWidth() > 0 && zones[i]->ClientHeight() > 0)
                shown.push_back(zones[i]);
        // One time in ten, or when no zone shows, any point of the whole grid is taken instead.
        if (shown.empty() || choices_.Chance(10))
            return {choices_.Below(Grid().width()), choices_.Below(Grid().height())};
        return PointIn(shown[size_t(choices_.Below(int(shown.size())))]->ClientBounds());
    }
    // The centre of a random button of a strip; false when no strip shows one.
    bool AnyButton(QPoint &at, QString &what)
    {
        // Every visible button of every strip is a candidate, so strips with more buttons are
        // picked more often.
        std::vector<std::pair<TtvxSliceCustomItemsZone *, int>> buttons;
        for (TtvxSliceCustomItemsZone *z : Strips()) {
            const std::vector<TRect> rects = z->ItemRects();
            for (size_t i = 0; i < rects.size(); ++i)
                buttons.emplace_back(z, int(i));
        }
        if (buttons.empty())
            return false;
        const auto [zone, i] = buttons[size_t(choices_.Below(int(buttons.size())))];
        const TRect r = zone->ItemRects()[size_t(i)];
        const TRect cb = zone->ClientBounds();
        // Item rectangles are relative to the zone's client area. x keeps one pixel from each edge
        // and y is the middle. For example, client left 100, item left 20 and width 30 give x from
        // 121 to 148.
        at = QPoint(cb.Left + r.Left + 1 + choices_.Below(qMax(1, r.Width() - 2)), cb.Top + r.Top + r.Height() / 2);
        // ItemRects starts at the first visible item, so the item's index is offset by
        // FirstVisibleItem.
        what = QStringLiteral("button %1 of %2").arg(zone->FirstVisibleItem() + i).arg(zone->Caption());
        return true;
    }

    // --- the actions on the grid ---

    // The step of a sequence: the header cell or field button of its caption right-clicked, or
    // its toolbar button pressed (its drop-down opened when it names entries).
    void Scripted(const TScriptedStep &step)
    {
        // A toolbar step fails at once when the button is missing or disabled.
        if (step.Kind == TScriptedStep::skToolbar) {
            TToolButton *b = scene_->toolbar.ButtonOf(SliceGridToolbarItems().Items(step.Button));
            if (!b || !b->Enabled())
                throw TWalkFailure{QStringLiteral("the grid toolbar has no enabled item %1").arg(step.Button)};
            // A step with menu entries opens the drop-down, whose popup ChooseScripted answers.
            if (step.Menu.isEmpty())
                b->Click();
            else
                b->CheckMenuDropdown();
            return;
        }
        if (step.Kind == TScriptedStep::skCellRecords)
            return OpenRecordsUnder(step.Caption, step.ColumnCaption);
        // Three pixels inside the data zone's client corner, so the right-click lands on the first
        // visible cell.
        if (step.Kind == TScriptedStep::skFirstCell) {
            const TRect cells = Grid().DataZone()->ClientBounds();
            RightClickGrid(QPoint(cells.Left + 3, cells.Top + 3));
            return;
        }
        QPoint at;
        // Header steps look in the axis zones and field steps in the strips; Rows picks the row
        // side.
        if (!(step.Kind == TScriptedStep::skHeader ? HeaderAt(step.Rows, step.Caption, at)
                                                   : FieldButtonAt(step.Rows, step.Caption, at)))
            throw TWalkFailure{QStringLiteral("no %1 shows \"%2\"").arg(AxisName(!step.Rows), step.Caption)};
        RightClickGrid(at);
    }
    // The data cell under the row header ROW and the column header COLUMN double-clicked.
    void OpenRecordsUnder(const QString &row, const QString &column)
    {
        QPoint rowAt, columnAt;
        if (!HeaderAt(true, row, rowAt) || !HeaderAt(false, column, columnAt))
            throw TWalkFailure{
                QStringLiteral("no row header shows \"%1\" or no column header \"%2\"").arg(row, column)};
        // The data cell sought lies at the column header's x and the row header's y.
        const QPoint at(columnAt.x(), rowAt.y());
        // Data cells are numbered by column and row, which become aimedCell_'s x and y.
        for (const TDataCellPlace &c : VisibleDataCells(*Grid().DataZone()))
            if (c.Rect.contains(at))
                return OpenRecordsAt(QPoint(c.Col, c.Row), at);
        throw TWalkFailure{QStringLiteral("no data cell lies under \"%1\" and \"%2\"").arg(row, column)};
    }
    bool HeaderAt(bool rows, const QString &caption, QPoint &at)
    {
        // The layout is brought up to date first, so the cells read match the current slice.
        TtvxSliceCustomAxisZone *zone = rows ? static_cast<TtvxSliceCustomAxisZone *>(Grid().YAxisZone())
                                             : static_cast<TtvxSliceCustomAxisZone *>(Grid().XAxisZone());
        zone->EnsureLayout();
        const TRect cb = zone->ClientBounds();
        for (int i = 0; i < zone->Cells().Count(); ++i)
            if (zone->Cells()[i]->Data().Text == caption) {
                const QPoint centre = zone->Cells()[i]->BoundingRect().ToQRect().center();
                at = QPoint(cb.Left, cb.Top) + centre;
                return true;
            }
        return false;
    }
    bool FieldButtonAt(bool rows, const QString &caption, QPoint &at)
    {
        TtvxSliceCustomItemsZone *zone = rows ? static_cast<TtvxSliceCustomItemsZone *>(Grid().YDimsZone())
                                              : static_cast<TtvxSliceCustomItemsZone *>(Grid().XDimsZone());
        const std::vector<TRect> rects = zone->ItemRects();
        const TRect cb = zone->ClientBounds();
        // Captions are looked up by absolute item index, since the rectangles cover only the
        // visible ones.
        for (size_t i = 0; i < rects.size(); ++i)
            if (zone->GetItemCaption(zone->FirstVisibleItem() + int(i)) == caption) {
                at = QPoint(cb.Left, cb.Top) + rects[i].ToQRect().center();
                return true;
            }
        return false;
    }

    // Besides the click, a mouse context-menu event is sent explicitly at the same point, which is
    // what opens the widget's menu.
    static void RightClickAt(QWidget *widget, const QPoint &at)
    {
        QTest::mouseClick(widget, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    }
    // A right-click on the grid: the place its menu's entry acts on.
    void RightClickGrid(const QPoint &at)
    {
        // Kept for acted_.Record, which needs the place the chosen menu entry acts on.
        menuAt_ = at;
        RightClickAt(&Grid(), at);
    }
    void RightClick()
    {
        const QPoint at = AnyPoint();
        Note(QStringLiteral("right-click at %1").arg(Describe(at)));
        RightClickGrid(at);
    }
    void RightClickButton()
    {
        QPoint at;
        QString what;
        // Falls back to a right-click anywhere when no strip shows a button.
        if (!AnyButton(at, what))
            return RightClick();
        Note(QStringLiteral("right-click on %1 at %2").arg(what, Describe(at)));
        RightClickGrid(at);
    }
    // The menu key, or the keyboard's menu event, on the zone that has the keyboard.
    void KeyboardMenu()
    {
        // Half the time the menu key is pressed; otherwise a keyboard context-menu event goes to
        // the grid's centre.
        if (choices_.Chance(50)) {
            Note(QStringLiteral("menu key"));
            QTest::keyClick(&Grid(), Qt::Key_Menu);
            return;
        }
        Note(QStringLiteral("keyboard menu"));
        const QPoint at = Grid().rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, Grid().mapToGlobal(at));
        QApplication::sendEvent(&Grid(), &event);
    }
    void Click()
    {
        const QPoint at = AnyPoint();
        const bool twice = choices_.Chance(30);
        Note(QStringLiteral("%1 at %2")
                 .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"), Describe(at)));
        // The pointer is moved first, so hover state is at the click point when the press arrives.
        QTest::mouseMove(&Grid(), at);
        // A double-click comes after a click at the same place, as the platform sends it.
        QTest::mouseClick(&Grid(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(&Grid(), Qt::LeftButton, {}, at);
    }
    // A visible data cell double-clicked: the window of its records, which must open.
    void DetailWindow()
    {
        // Only cells that overlap the data zone's client area can be aimed at.
        const TtvxSliceDataZone *data = Grid().DataZone();
        const QRect client = data->ClientBounds().ToQRect();
        std::vector<TDataCellPlace> cells;
        for (const TDataCellPlace &c : VisibleDataCells(*data))
            if (c.Rect.intersects(client))
                cells.push_back(c);
        // A hidden data zone offers no cell, and the action falls back to a plain click.
        if (!data->Visible())
            cells.clear();
        if (cells.empty())
            return Click();
        const TDataCellPlace &cell = cells[size_t(choices_.Below(int(cells.size())))];
        // The point is drawn from the part of the cell that shows, so a cell cut by the edge is
        // hit inside its visible part.
        const QRect shown = cell.Rect.intersected(client);
        const QPoint at(shown.left() + choices_.Below(shown.width()), shown.top() + choices_.Below(shown.height()));
        Note(QStringLiteral("double-click the cell at column %1 and row %2 at %3")
                 .arg(cell.Col)
                 .arg(cell.Row)
                 .arg(Describe(at)));
        OpenRecordsAt(QPoint(cell.Col, cell.Row), at);
    }
    // The cell CELL double-clicked at AT: the window of its records opens. The first click may
    // scroll a cell that shows in part into view: the window lists the cell under the pointer
    // when the second click comes.
    void OpenRecordsAt(QPoint cell, const QPoint &at)
    {
        // The first click and its events come before the cell under the pointer is found again,
        // since that click may scroll.
        QTest::mouseClick(&Grid(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        // aimedCell_ is what AnswerModal hands to CheckDetailWindow while the double-click's
        // window is open.
        aimedCell_ = QPoint(-1, -1);
        for (const TDataCellPlace &c : VisibleDataCells(*Grid().DataZone()))
            if (c.Rect.contains(at))
                aimedCell_ = QPoint(c.Col, c.Row);
        if (aimedCell_ != cell)
            Note(QStringLiteral("  the first click brought the cell at column %1 and row %2 under the pointer")
                     .arg(aimedCell_.x())
                     .arg(aimedCell_.y()));
        // Reset here and set by AnswerModal, so only a window opened by this double-click counts.
        detailOpened_ = false;
        QTest::mouseDClick(&Grid(), Qt::LeftButton, {}, at);
        // aimedCell_ returns to none, and the aimed cell is kept for the message.
        cell = std::exchange(aimedCell_, QPoint(-1, -1));
        if (!detailOpened_ && fault_.isEmpty())
            fault_ = QStringLiteral("double-clicking the cell at column %1 and row %2 opened no window of its records")
                         .arg(cell.x())
                         .arg(cell.y());
    }
    // TWalkControls chooses and presses a button of the toolbar it is given.
    void GridButton() { controls_.PressToolButton(scene_->toolbar, QStringLiteral("grid toolbar")); }
    void ChartButton() { controls_.PressToolButton(scene_->chartToolbar, QStringLiteral("chart toolbar")); }
    // The grid toolbar's export button: its menu of the three exporters.
    void Export()
    {
        // The export button is found by its hint text, and the first enabled one with that hint is
        // clicked; its menu comes through the popup hook.
        const QString hint = GetResources()->Get(QStringLiteral("sExportTo"));
        for (int i = 0; i < scene_->toolbar.ButtonCount(); ++i) {
            TToolButton *b = scene_->toolbar.Buttons(i);
            if (b->Hint() == hint && b->Enabled()) {
                Note(QStringLiteral("grid toolbar button \"%1\"").arg(hint));
                b->Click();
                return;
            }
        }
        Note(QStringLiteral("grid toolbar: no export button enabled"));
    }
    void Drag()
    {
        QPoint from, to;
        QString what, onto;
        // Without a button to start from, the drag becomes a key press.
        if (!AnyButton(from, what))
            return Key();
        // Sixty times in a hundred a second button is the target; otherwise, or when none shows,
        // it is the centre of one of five zones.
        if (!choices_.Chance(60) || !AnyButton(to, onto)) {
            static const char *const kPlaces[] = {"the column strip", "the row strip", "the page strip",
                                                  "the field list", "the data cells"};
            const int place = choices_.Below(int(std::size(kPlaces)));
            TZone *zones[] = {Grid().XDimsZone(), Grid().YDimsZone(), Grid().PageDimsZone(), Grid().FieldsZone(),
                              Grid().DataZone()};
            to = zones[place]->ClientBounds().ToQRect().center();
            onto = QString::fromLatin1(kPlaces[place]);
        }
        Note(QStringLiteral("drag %1 %2 onto %3 %4").arg(what, Describe(from), onto, Describe(to)));
        // The first move goes three pixels past the start distance on both axes, so a drag begins.
        // The last two moves land on the target, so it gets a move before the release.
        const int d = QApplication::startDragDistance() + 3;
        QTest::mouseMove(&Grid(), from);
        QTest::mousePress(&Grid(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&Grid(), from + QPoint(d, d));
        QTest::mouseMove(&Grid(), to - QPoint(1, 0));
        QTest::mouseMove(&Grid(), to);
        QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, to);
    }
    void Key()
    {
        static const Qt::Key kKeys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,     Qt::Key_Down,
                                        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,
                                        Qt::Key_Tab,    Qt::Key_Return,   Qt::Key_Escape, Qt::Key_Delete,
                                        Qt::Key_Plus,   Qt::Key_Minus,    Qt::Key_Space,  Qt::Key_C};
        // NoModifier is listed twice, so half the keys come without a modifier, and a quarter each
        // with Shift or Control.
        static const Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                                           Qt::ControlModifier};
        const Qt::Key key = kKeys[choices_.Below(int(std::size(kKeys)))];
        const Qt::KeyboardModifiers modifiers = kModifiers[choices_.Below(int(std::size(kModifiers)))];
        // Key and modifier values are logged in hex.
        Note(QStringLiteral("key %1 with %2").arg(int(key), 0, 16).arg(int(modifiers), 0, 16));
        QTest::keyClick(&Grid(), key, modifiers);
    }
    void Resize()
    {
        // Width ranges from 120 to 919 and height from 80 to 599.
        const QSize size(120 + choices_.Below(800), 80 + choices_.Below(520));
        Note(QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height()));
        Grid().resize(size);
        // Three times in ten the chart follows at half the size plus 60 by 40. For example,
        // 400x300 gives 260x190.
        if (choices_.Chance(30))
            scene_->chart.resize(size / 2 + QSize(60, 40));
    }
    // A strip's button drop-down or the field list opened; a row clicked; closed by Escape,
    // by a press outside or by the popup's own close.
    void Popup()
    {
        // Every visible strip button, plus the field list zone at index 0.
        std::vector<std::pair<TtvxSliceCustomItemsZone *, int>> places;
        for (TtvxSliceCustomItemsZone *z : Strips())
            for (size_t i = 0; i < z->ItemRects().size(); ++i)
                places.emplace_back(z, z->FirstVisibleItem() + int(i));
        places.emplace_back(Grid().FieldsZone(), 0);
        const auto [zone, index] = places[size_t(choices_.Below(int(places.size())))];
        Note(QStringLiteral("drop down %1 of %2").arg(index).arg(zone->Caption()));
        zone->DropDown(index);
        QCoreApplication::processEvents();
        // Clicks may close and free the popup, so every later use checks this pointer.
        QPointer<TtvxPopupWindow> popup = zone->PopupWindow();
        if (!popup)
            return;
        // The popup is painted once before it is clicked.
        Paint(popup);
        // From 0 to 2 clicks, stopping early once the popup is gone or hidden.
        for (int clicks = choices_.Below(3); clicks > 0 && popup && popup->isVisible(); --clicks) {
            const QPoint at(choices_.Below(qMax(1, popup->width())), choices_.Below(qMax(1, popup->height())));
            const bool right = choices_.Chance(30);
            Note(QStringLiteral("  %1 the popup at %2")
                     .arg(right ? QStringLiteral("right-click") : QStringLiteral("click"), Describe(at)));
            QTest::mouseMove(popup, at);
            if (right) {
                QTest::mouseClick(popup, Qt::RightButton, {}, at);
                // The click may already have freed the popup, so the event's global point falls
                // back to the local one and is sent only while the popup lives.
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, popup ? popup->mapToGlobal(at) : at);
                if (popup)
                    QApplication::sendEvent(popup, &event);
            } else {
                QTest::mouseClick(popup, Qt::LeftButton, {}, at);
            }
            QCoreApplication::processEvents();
        }
        if (!popup || !popup->isVisible())
            return;
        // Each of the three ways to close is taken one time in three.
        switch (choices_.Below(3)) {
        case 0:
            Note(QStringLiteral("  Escape"));
            QTest::keyClick(popup, Qt::Key_Escape);
            break;
        case 1:
            Note(QStringLiteral("  press outside"));
            // A press at (-30,-30) lies outside the popup's own area.
            QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-30, -30));
            break;
        default:
            Note(QStringLiteral("  close"));
            popup->CloseUp(choices_.Chance(50));
        }
    }

    // --- the field list window ---

    // The grid's field list window shown, then a field added to a region, dragged onto the
    // grid or renamed, or the window's controls used; sometimes closed again.
    void FieldList()
    {
        Note(QStringLiteral("field list window"));
        // The editor may be missing after ShowFieldsEditor, and then the action does nothing more.
        Grid().ShowFieldsEditor();
        TtvxFieldEditor *editor = Grid().FieldsEditor();
        if (!editor)
            return;
        // Held through a QPointer, since the form's controls may close and free it.
        QPointer<TtvxFieldForm> form = editor->Form();
        // Placed 20 pixels right of the grid, so drags from the tree can reach the grid.
        form->move(Grid().mapToGlobal(QPoint(Grid().width() + 20, 0)));
        QCoreApplication::processEvents();
        QTreeWidget *tree = form->FieldTree();
        QTreeWidgetItem *item = AnyItem(tree);
        // With no item in the tree only the window's controls are used.
        switch (item ? choices_.Below(4) : 3) {
        case 0:
            AddFromFieldList(*form, item);
            break;
        case 1:
            DragFromFieldList(*form, item);
            break;
        case 2:
            Note(QStringLiteral("  right-click \"%1\"").arg(item->text(0)));
            tree->scrollToItem(item);
            RightClickAt(tree->viewport(), tree->visualItemRect(item).center());
            break;
        default:
            // One to three controls are used, and nested dialogs are allowed.
            controls_.Use(form, 1 + choices_.Below(3), true);
        }
        // The window is closed three times in ten, and only when both the form and the editor
        // still exist.
        if (form && Grid().FieldsEditor() && choices_.Chance(30)) {
            Note(QStringLiteral("  field list closed"));
            Grid().HideFieldsEditor();
        }
    }
    QTreeWidgetItem *AnyItem(QTreeWidget *tree)
    {
        std::vector<QTreeWidgetItem *> items;
        // Items at every depth are collected in the iterator's order, so each one is equally
        // likely.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            items.push_back(*it);
        return items.empty() ? nullptr : items[size_t(choices_.Below(int(items.size())))];
    }
    void AddFromFieldList(TtvxFieldForm &form, QTreeWidgetItem *item)
    {
        form.FieldTree()->setCurrentItem(item);
        // The area combo box picks the region the Add button puts the field into.
        const int area = choices_.Below(form.AreaList()->count());
        form.AreaList()->setCurrentIndex(area);
        Note(QStringLiteral("  add \"%1\" to %2").arg(item->text(0), form.AreaList()->itemText(area)));
        QTest::mouseClick(form.AddBtn(), Qt::LeftButton);
    }
    void DragFromFieldList(TtvxFieldForm &form, QTreeWidgetItem *item)
    {
        QTreeWidget *tree = form.FieldTree();
        tree->scrollToItem(item);
        QWidget *viewport = tree->viewport();
        // Both points are in the tree's viewport coordinates, which is where the mouse events go.
        const QPoint from = tree->visualItemRect(item).center();
        const QPoint target = AnyPoint();
        Note(QStringLiteral("  drag \"%1\" onto the grid at %2").arg(item->text(0), Describe(target)));
        const int d = QApplication::startDragDistance() + 3;
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from + QPoint(d, d));
        // The grid point is mapped through global coordinates into the viewport, so the release
        // lands over the grid.
        const QPoint to = viewport->mapFromGlobal(Grid().mapToGlobal(target));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    // --- the chart ---

    // A click, double-click or right-click on the chart; a right-click on its legend opens
    // the legend's menu.
    void ChartMouse()
    {
        TtvxChart &chart = scene_->chart;
        // The legend's place comes from laying the chart out over its own bounds; an empty
        // rectangle means no legend shows.
        const QRectF legend = LayoutChart(chart, QRectF(chart.ChartBounds())).LegendRect;
        QPoint at(choices_.Below(qMax(1, chart.width())), choices_.Below(qMax(1, chart.height())));
        // Half the time, when a legend shows, the point is drawn from inside it and right-clicked.
        if (!legend.isEmpty() && choices_.Chance(50)) {
            const QRect r = legend.toRect();
            at = QPoint(r.left() + choices_.Below(qMax(1, r.width())), r.top() + choices_.Below(qMax(1, r.height())));
            Note(QStringLiteral("right-click the chart's legend at %1").arg(Describe(at)));
            RightClickAt(&chart, at);
            return;
        }
        switch (choices_.Below(3)) {
        case 0:
            Note(QStringLiteral("click the chart at %1").arg(Describe(at)));
            QTest::mouseClick(&chart, Qt::LeftButton, {}, at);
            break;
        case 1:
            Note(QStringLiteral("double-click the chart at %1").arg(Describe(at)));
            QTest::mouseDClick(&chart, Qt::LeftButton, {}, at);
            break;
        default:
            Note(QStringLiteral("right-click the chart at %1").arg(Describe(at)));
            RightClickAt(&chart, at);
        }
    }

    // --- the checks ---

    static void Paint(QWidget *widget)
    {
        // The image is at least 1x1, so a widget of zero size still goes through its paint code.
        QImage image(widget->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        widget->render(&image);
    }
    void Paint()
    {
        Paint(&Grid());
        // The chart is painted only three steps in ten.
        if (choices_.Chance(30))
            Paint(&scene_->chart);
    }

    TWalkChoices &choices_;
    TGridWalkResult &result_;
    // Uses the walk's choices and logs through Note.
    TWalkControls controls_;
    std::function<bool(const QString &)> opener_; // the exporters' opener before the walk
    std::unique_ptr<TWalkScene> scene_;
    TWalkFormulas formulas_; // the start's calculated measures and the script it laid
    // The first fault a dialog or check told during a step, raised by CheckFault. Message boxes
    // may overwrite it.
    QString fault_;
    // Large enough for every header cell of the walk's cubes to show at once.
    static constexpr QSize kWholeSize{1100, 1000};
    QStringList scripted_;                 // the menu entries the step of a sequence chooses
    QString scriptedFile_;                 // the file its file dialogs answer, or empty
    QMap<QString, QString> scriptedTyped_; // what its dialog gets typed, by line edit
    int depth_ = 0;                        // dialogs open, one inside another
    QPoint aimedCell_{-1, -1};             // the data cell being double-clicked, (-1, -1) for none
    bool detailOpened_ = false;            // a window of a cell's records opened since the last double-click
    bool otherKindOpened_ = false;         // a file dialog of this step was answered with a file of another kind
    QPoint menuAt_;                        // where this step right-clicked the grid, null for nowhere
    TActedNodes acted_;                    // what this step's menu entry hides, folds or sorts by
};

} // namespace

// The number of starts a walk can take, from the table WalkStarts gives.
int GridWalkStartCount()
{
    return int(WalkStarts().size());
}

QString GridWalkStartName(int index)
{
    // The start's name is stored as UTF-8 bytes.
    return QString::fromUtf8(WalkStarts()[size_t(index)].Name);
}

namespace {

// A walk from START: the grid checked first, then BODY's steps; a failed check ends it.
template <class TBody>
TGridWalkResult Walk(const TWalkStart &start, TWalkChoices &choices, const TBody &body)
{
    // The walk lives only inside the try, so its destructor frees the scene and clears the hooks
    // before the result is returned.
    TGridWalkResult result;
    try {
        TGridWalk walk(start, choices, result);
        // The grid is checked once before any step, so a start that is already broken fails with
        // no action logged.
        walk.CheckGrid();
        body(walk);
    } catch (const TWalkFailure &f) {
        result.Passed = false;
        result.Fault = f.Text;
    } catch (const Exception &e) {
        result.Passed = false;
        result.Fault = QStringLiteral("the walk could not start or end: \"%1\"").arg(e.Message);
    }
    return result;
}

// The seed of a sequence's choices: they answer what a step may ask, and whether the totals of
// single values show.
constexpr std::uint64_t kSequenceSeed = 102;

} // namespace

TGridWalkResult RunGridWalk(int start, TWalkChoices &choices, int steps)
{
    // The caller's choices drive every step, and a failure ends the loop through the exception.
    return Walk(WalkStarts()[size_t(start)], choices, [steps](TGridWalk &walk) {
        for (int i = 0; i < steps; ++i)
            walk.Step();
    });
}

int GridWalkSequenceCount()
{
    return int(WalkSequences().size());
}

QString GridWalkSequenceName(int index)
{
    return QString::fromUtf8(WalkSequences()[size_t(index)].Name);
}

TGridWalkResult RunGridWalkSequence(int index)
{
    // A sequence names its start, which is looked up by name among the starts.
    const TWalkSequence &sequence = WalkSequences()[size_t(index)];
    const auto start = std::find_if(WalkStarts().begin(), WalkStarts().end(), [&](const TWalkStart &s) {
        return QLatin1String(s.Name) == QLatin1String(sequence.Start);
    });
    // An unknown start name gives a failed result without building any scene.
    if (start == WalkStarts().end()) {
        TGridWalkResult result;
        result.Passed = false;
        result.Fault = QStringLiteral("the walk has no start \"%1\"").arg(QLatin1String(sequence.Start));
        return result;
    }
    // Every run of a sequence uses the same seed, so its dialogs and the totals setting get the
    // same answers.
    TWalkChoices choices(kSequenceSeed);
    return Walk(*start, choices, [&sequence](TGridWalk &walk) {
        // The grid is enlarged first, so HeaderAt and FieldButtonAt can find every caption the
        // steps name.
        walk.ShowWhole();
        for (const TScriptedStep &step : sequence.Steps)
            walk.Step(step);
    });
}
