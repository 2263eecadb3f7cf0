/*
 * Drives a window's controls at random, as a user would, for the grid walk. Use gathers the
 * controls under a root that Usable admits, picks one through the shared choices and passes it to
 * UseControl, which dispatches on the control's Qt type to a setting, stepping, typing, clicking
 * or key action. Each action is written through the note callback before it runs. QPointer guards
 * surround steps whose handlers may delete the widget, and events are processed between uses so
 * that nested dialogs and queued work run.
 */
#include "GridWalkControls.h"

#include "GridWalk.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/ToolBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <vector>

namespace {

// --- which controls a user reaches ---

// Inside a control that the walk uses whole (a spin box's edit, a list's popup, a toolbar's
// buttons, an item view's editors).
bool InsideCompound(const QWidget *w, const QWidget *root)
{
    // The walk climbs from W's parent and stops at ROOT, so a compound that is ROOT or lies above
    // it does not exclude W. W itself is not tested, so a spin box is admitted while its inner
    // edit is not.
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QToolBar *>(p) || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// Button texts are compared with mnemonic ampersands stripped, so "&Aceptar" matches. The object
// names OkBtn and CancelBtn match in any letter case. Usable leaves these buttons out, so a random
// press does not answer the dialog.
bool IsAnswerButton(const QAbstractButton *b)
{
    static const char *const kAnswers[] = {"Aceptar", "OK", "Ok", "Cancelar", "Cancel"};
    const QString text = b->text().remove(QLatin1Char('&'));
    for (const char *a : kAnswers)
        if (text == QLatin1String(a))
            return true;
    return b->objectName().compare(QLatin1String("OkBtn"), Qt::CaseInsensitive) == 0 ||
           b->objectName().compare(QLatin1String("CancelBtn"), Qt::CaseInsensitive) == 0;
}

// A control the walk knows how to use; a push button only when PRESSBUTTONS.
bool Usable(QWidget *w, QWidget *root, bool pressButtons)
{
    // isVisibleTo judges visibility relative to ROOT, so a control on a hidden tab page is skipped
    // even while ROOT itself is not yet shown.
    if (!w->isVisibleTo(root) || !w->isEnabled() || InsideCompound(w, root))
        return false;
    // Check boxes and radio buttons are usable without PRESSBUTTONS; only the other buttons depend
    // on it.
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            return true;
        // A button with a menu of its own would run that menu's loop.
        const auto *push = qobject_cast<QPushButton *>(w);
        const auto *tool = qobject_cast<QToolButton *>(w);
        return pressButtons && !IsAnswerButton(b) && !(push && push->menu()) && !(tool && tool->menu());
    }
    // A toolbar counts only when buttons may be pressed, because using it presses one of its
    // buttons.
    if (qobject_cast<TToolBar *>(w))
        return pressButtons;
    // The program's own controls are found by dynamic_cast on TCustomControl and end up in
    // UseOwnControl.
    return qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTabWidget *>(w) ||
           qobject_cast<QComboBox *>(w) || dynamic_cast<TCustomControl *>(w);
}

// Gives the class name, plus a space and the object name when there is one, e.g. "QSpinBox" or
// "QSpinBox Count".
QString NameOf(const QWidget *w)
{
    const QString name = w->objectName();
    return QStringLiteral("%1%2").arg(QString::fromLatin1(w->metaObject()->className()),
                                      name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

// Typed key by key; QTest knows only ASCII keys, so the rest go as keys with a text.
void Type(QWidget *w, const QString &text)
{
    // A character below 0x80 goes through QTest::keyClick. Any other, such as the "ñ" of
    // "Año/Mes", is sent as a press and a release with Qt::Key_unknown and the character as the
    // event's text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void RightClickAt(QWidget *w, const QPoint &at)
{
    // After the click, a context-menu event is sent as well, with the global position mapped from
    // AT, so that a widget handling context-menu events opens its menu.
    QTest::mouseClick(w, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

} // namespace

// --- using the controls ---

void TWalkControls::Use(QWidget *root, int count, bool pressButtons, const QDialog *dialog)
{
    // A use may destroy ROOT, for example a button that closes its window; the guarded pointer
    // then ends the loop.
    QPointer<QWidget> alive(root);
    for (int i = 0; i < count && alive; ++i) {
        // A nonzero result means the dialog was answered, for example by an accept from a nested
        // use.
        if (dialog && (dialog->result() != 0 || !dialog->isVisible()))
            return;
        // The list is rebuilt every round, because a use can add, remove, hide or disable
        // controls.
        std::vector<QPointer<QWidget>> usable;
        for (QWidget *w : root->findChildren<QWidget *>())
            if (Usable(w, root, pressButtons))
                usable.emplace_back(w);
        if (usable.empty())
            return;
        QPointer<QWidget> control = usable[size_t(choices_.Below(int(usable.size())))];
        if (control)
            UseControl(control);
        // Lets queued signals, timers and repaints run before the next round inspects the
        // controls.
        QCoreApplication::processEvents();
    }
}

void TWalkControls::UseControl(QWidget *control)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        // The range is computed in 64 bits because maximum minus minimum can overflow int. Capped
        // at 200, the argument for a 0..1000 box is 201.
        const qint64 range = qint64(spin->maximum()) - spin->minimum();
        const int value = spin->minimum() + choices_.Below(int(qMin<qint64>(range, 200)) + 1);
        note_(QStringLiteral("      set %1 to %2").arg(NameOf(control)).arg(value));
        spin->setValue(value);
    } else if (auto *any = qobject_cast<QAbstractSpinBox *>(control)) {
        // The pick is shifted down by three, so the step can go backward as well as forward.
        const int steps = choices_.Below(7) - 3;
        note_(QStringLiteral("      step %1 by %2").arg(NameOf(control)).arg(steps));
        any->stepBy(steps);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        const int tab = choices_.Below(tabs->count());
        note_(QStringLiteral("      tab %1 of %2").arg(tab).arg(NameOf(control)));
        tabs->setCurrentIndex(tab);
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        // An empty list has no index to choose.
        if (list->count() == 0)
            return;
        const int index = choices_.Below(list->count());
        note_(QStringLiteral("      choose %1 \"%2\" of %3").arg(index).arg(list->itemText(index), NameOf(control)));
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated or textActivated, so both are emitted here. A
        // slot on activated may delete the list, so textActivated is emitted only while the list
        // still exists.
        QPointer<QComboBox> still(list);
        emit list->activated(index);
        if (still)
            emit list->textActivated(list->itemText(index));
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        note_(QStringLiteral("      press %1 \"%2\"").arg(NameOf(control), button->text()));
        button->click();
    } else if (auto *bar = qobject_cast<TToolBar *>(control)) {
        PressToolButton(*bar, QStringLiteral("      toolbar"));
    } else if (qobject_cast<QAbstractItemView *>(control)) {
        UseItemView(control);
    } else if (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
               qobject_cast<QTextEdit *>(control)) {
        UseText(control);
    } else {
        UseOwnControl(control);
    }
}

// An item at random (a tree's children too): clicked, double-clicked, right-clicked or only made current.
void TWalkControls::UseItemView(QWidget *widget)
{
    auto *view = static_cast<QAbstractItemView *>(widget);
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    QModelIndex parent, item;
    // Descends at most three levels, taking a random row of column 0 at each. It stops at a leaf,
    // or when the chance holds, so an inner node can be used itself. Tree nodes are expanded on
    // the way down so that their children get a place on screen.
    for (int depth = 0; depth < 3; ++depth) {
        const int rows = model->rowCount(parent);
        if (rows == 0)
            break;
        item = model->index(choices_.Below(rows), 0, parent);
        if (!model->hasChildren(item) || choices_.Chance(50))
            break;
        if (auto *tree = qobject_cast<QTreeView *>(view))
            tree->expand(item);
        parent = item;
    }
    // The item stays invalid when the top level has no rows.
    if (!item.isValid())
        return;
    view->scrollTo(item);
    const QRect r = view->visualRect(item);
    const QString what = QStringLiteral("item \"%1\" of %2").arg(item.data().toString(), NameOf(view));
    // An item with an empty rectangle cannot be clicked, so it is only made current (index 3).
    const int how = r.isEmpty() ? 3 : choices_.Below(4);
    static const char *const kHow[] = {"click", "double-click", "right-click", "make current"};
    note_(QStringLiteral("      %1 %2").arg(QLatin1String(kHow[how]), what));
    // The first click may run handlers that delete the view, so the double-click is sent only
    // while the viewport still exists.
    QPointer<QWidget> viewport = view->viewport();
    switch (how) {
    case 0:
        QTest::mouseClick(viewport, Qt::LeftButton, {}, r.center());
        break;
    case 1:
        QTest::mouseClick(viewport, Qt::LeftButton, {}, r.center());
        if (viewport)
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, r.center());
        break;
    case 2:
        RightClickAt(viewport, r.center());
        break;
    default:
        view->setCurrentIndex(item);
    }
}

void TWalkControls::UseText(QWidget *edit)
{
    static const char *const kTexts[] = {"",      "0",       "12",     "-5", "2,5",         "1e9",
                                         "Otros", "Año/Mes", "x'y\"z", "((", "999999999999"};
    const QString text = QString::fromUtf8(kTexts[choices_.Below(int(std::size(kTexts)))]);
    note_(QStringLiteral("      type \"%1\" into %2").arg(text, NameOf(edit)));
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        // The old text is selected and deleted so that the typed text replaces it. Typing alone
        // does not emit editingFinished, so it is emitted here, guarded in case typing deleted the
        // edit. Other editors receive the text at their cursor.
        line->selectAll();
        line->del();
        QPointer<QLineEdit> still(line);
        Type(line, text);
        if (still)
            emit line->editingFinished();
    } else {
        Type(edit, text);
    }
}

// A control of the program's own (a grid, an editor): a click, a double-click, a right-click or a key.
void TWalkControls::UseOwnControl(QWidget *control)
{
    static const Qt::Key kKeys[] = {Qt::Key_Down, Qt::Key_Up,    Qt::Key_Right,  Qt::Key_Left, Qt::Key_Home,
                                    Qt::Key_End,  Qt::Key_Space, Qt::Key_Delete, Qt::Key_A};
    // qMax(1, …) keeps the bound positive, so a zero-sized control is targeted at (0,0).
    const QPoint at(choices_.Below(qMax(1, control->width())), choices_.Below(qMax(1, control->height())));
    switch (choices_.Below(4)) {
    case 0:
        note_(QStringLiteral("      click %1 at (%2,%3)").arg(NameOf(control)).arg(at.x()).arg(at.y()));
        QTest::mouseClick(control, Qt::LeftButton, {}, at);
        break;
    case 1:
        note_(QStringLiteral("      double-click %1 at (%2,%3)").arg(NameOf(control)).arg(at.x()).arg(at.y()));
        QTest::mouseDClick(control, Qt::LeftButton, {}, at);
        break;
    case 2:
        note_(QStringLiteral("      right-click %1 at (%2,%3)").arg(NameOf(control)).arg(at.x()).arg(at.y()));
        RightClickAt(control, at);
        break;
    default: {
        const Qt::Key key = kKeys[choices_.Below(int(std::size(kKeys)))];
        // The key code is logged in hexadecimal, e.g. Qt::Key_Down as 1000015.
        note_(QStringLiteral("      key %1 on %2").arg(int(key), 0, 16).arg(NameOf(control)));
        QTest::keyClick(control, key);
    }
    }
}

void TWalkControls::PressToolButton(TToolBar &bar, const QString &barName)
{
    std::vector<TToolButton *> usable;
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        TToolButton *b = bar.Buttons(i);
        // Dividers and separators are not pressable buttons.
        if (b->Enabled() && b->Visible() && b->Style() != tbsDivider && b->Style() != tbsSeparator)
            usable.push_back(b);
    }
    if (usable.empty()) {
        note_(QStringLiteral("%1: no button enabled").arg(barName));
        return;
    }
    TToolButton *b = usable[size_t(choices_.Below(int(usable.size())))];
    // The drop-down arrow is considered only for buttons that have a drop-down menu, and only when
    // the chance holds.
    const bool arrow = b->DropdownMenu() && choices_.Chance(50);
    note_(
        QStringLiteral("%1 button \"%2\"%3").arg(barName, b->Hint(), arrow ? QStringLiteral(" drop-down") : QString()));
    if (arrow)
        b->CheckMenuDropdown();
    else
        b->Click();
}

QAbstractButton *TWalkControls::OkButton(QWidget *dialog)
{
    // Only push buttons are searched, and the first match in findChildren order is returned.
    // Unlike IsAnswerButton, Cancel texts do not match here.
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        const QString text = b->text().remove(QLatin1Char('&'));
        if (b->objectName().compare(QLatin1String("OkBtn"), Qt::CaseInsensitive) == 0 ||
            text == QLatin1String("Aceptar") || text == QLatin1String("OK") || text == QLatin1String("Ok"))
            return b;
    }
    return nullptr;
}
