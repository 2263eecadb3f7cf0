#pragma once
// The program driven on a demo folder (demo/make-demo) as a first-time user
// drives it: the shared steps of main-window and app-window.

#include <QString>

class TAppServices;
class TScriptedUiPort;

// Answers the next login with SYSDBA on the connection "Demo" and the company
// picker with its first company.
void ScriptDemoLogin(TScriptedUiPort &ui);
// Logs in, runs the module KEY over the last two years and opens the first
// layout of its folder; false (and a message) when there is no such module.
bool RunDemoModule(TScriptedUiPort &ui, TAppServices &app, const QString &key);
