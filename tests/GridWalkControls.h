#pragma once
// The grid walk's hands on a window's controls (tests/GridWalk.h): what a user does in a
// dialog, the detail window or the field list window before answering or leaving it.

#include <QString>

#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;
class TToolBar;
class TWalkChoices;

class TWalkControls {
public:
    using TNote = std::function<void(const QString &)>;
    TWalkControls(TWalkChoices &choices, TNote note) : choices_(choices), note_(std::move(note)) {}

    // Up to COUNT uses of the visible, enabled controls of ROOT, at random: a spin box
    // stepped or set, a line edit typed into, an item of a list, tree or table clicked,
    // double-clicked or right-clicked, a tab chosen, a check box, radio button or list
    // changed, a toolbar button, another button (which may open a nested dialog) when
    // PRESSBUTTONS, a click, double-click or key on a control of the program's own. Stops
    // once DIALOG (when given) has its answer.
    void Use(QWidget *root, int count, bool pressButtons, const QDialog *dialog = nullptr);
    // One enabled button of BAR (or its drop-down arrow) pressed as the user does.
    void PressToolButton(TToolBar &bar, const QString &barName);
    // The button that accepts DIALOG (by name or text), nullptr when it has none.
    static QAbstractButton *OkButton(QWidget *dialog);

private:
    void UseControl(QWidget *control);
    void UseItemView(QWidget *view);
    void UseText(QWidget *edit);
    void UseOwnControl(QWidget *control);

    TWalkChoices &choices_;
    TNote note_;
};
