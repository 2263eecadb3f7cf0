#pragma once

#include <QString>

#include <vector>

// One entry of the main menu: a menu (no handler) or a command. Parent is the
// component name of the menu that holds it (empty for the menu bar). Hidden
// entries exist with Visible false and are never shown.
struct TMenuEntry {
    QString Parent;
    QString Component;
    QString Caption; // "-" for a separator
    bool Visible;
    QString Handler; // the command it clicks; empty for menus and separators
};

// The main menu, in display order within each menu.
const std::vector<TMenuEntry> &MainMenuEntries();
