#pragma once
// The grid walk's fixed sequences (tests/GridWalk.h): from one of the walk's starts, the steps
// a user takes to reach a place where a fault was once found, each through the grid's own
// menus and toolbar; the walk checks the grid after every step.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// One step: a right-click on a header cell, on a strip's field button or on the first data cell,
// then the entries of Menu (keys of the text table, a submenu's entries after its own); the grid
// toolbar's button at Button (its place among the toolbar's items), with the entries of Menu in
// its drop-down when it has one; or a double-click on the data cell under the row header Caption
// and the column header ColumnCaption, whose window of records must open.
struct TScriptedStep {
    enum TKind { skHeader, skFieldButton, skFirstCell, skToolbar, skCellRecords };
    TKind Kind = skHeader;
    bool Rows = true;      // the row header or strip, else the column one
    QString Caption;       // of the header cell or the field button
    QString ColumnCaption; // of the column header above the cell double-clicked
    int Button = -1;
    QStringList Menu;
    bool Transposes = false; // the grid after the step is the grid before with columns and rows swapped
    bool Removes = false;    // no header cell shows Caption after the step
    QString File;            // what a file dialog of the step answers (in the walk's folder), or a random answer
    // What the step's dialog gets typed into its line edits, by their names, before its OK; with
    // none the dialog is answered at random.
    QMap<QString, QString> Typed;
    // What the walk's log says of the step.
    QString Describe() const;
};

struct TWalkSequence {
    const char *Name;
    const char *Start; // the name of the walk's start it runs from
    std::vector<TScriptedStep> Steps;
};

const std::vector<TWalkSequence> &WalkSequences();
