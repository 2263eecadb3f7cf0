#pragma once

#include <QString>

#include <functional>
#include <map>

class TUiPort;

// The program's commands by the handler names of the menu entries and tool
// buttons that run them ("Cubo11Click"). The main window's menu and scripted
// tests click them through this one table.
class TCommandTable {
public:
    explicit TCommandTable(TUiPort &ui) : ui_(ui) {}

    // Runs the handler; an error that escapes it is shown in the error box.
    // An unknown name does nothing.
    void Click(const QString &handler);
    bool HasHandler(const QString &handler) const { return handlers_.count(handler) != 0; }
    // The parts of the program plug their commands in here.
    void SetHandler(const QString &handler, std::function<void()> run) { handlers_[handler] = std::move(run); }
    // For a part that goes before the table does (the main window).
    void RemoveHandler(const QString &handler) { handlers_.erase(handler); }

private:
    TUiPort &ui_;
    std::map<QString, std::function<void()>> handlers_;
};
