#pragma once
// The calculated measures a grid walk's start lays (tests/GridWalkStarts.h), as its oracle
// (tests/GridWalkOracle.h) evaluates them from the records: the formula is the start's, so its
// value at a cell follows from the values of the measures it reads there. A script the walk
// typed since is none of them.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One handler of a start: its name, the measures it reads at its own cell (by name, as the
// script's Measures["..."] finds them) and the value it makes of their values.
struct TWalkFormula {
    QString Procedure;
    QStringList Reads;
    std::function<double(const std::vector<double> &)> Value;
};

// The handlers of a start and the script that holds them, as the start left it.
struct TWalkFormulas {
    QString Script;   // the slice's script text
    QString Language; // its language
    std::vector<TWalkFormula> Handlers;
};
