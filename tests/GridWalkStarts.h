#pragma once
// The cube and the starting layouts of the grid walk (tests/GridWalk.h).

#include "GridWalkFormula.h"

#include <QString>

#include <functional>
#include <vector>

class TtvxSlice;

// A small sales cube of RECORDS records: Region, Product, Fecha (a date and time, with its date
// and time parts), Amount and Units, an empty region, an empty amount and an empty date among
// them; with ZEROSOUTHANDWEST every amount of Sur and Oeste is 0.
QString WalkSalesCsv(int records, bool zeroSouthAndWest = false);
// The record of that cube whose date is empty.
inline constexpr int kUndatedRecord = 10;

struct TWalkStart {
    const char *Name;
    int Records;
    std::function<void(TtvxSlice &)> Lay; // run inside one change batch of the slice
    bool ZeroSouthAndWest = false;        // the cube's amounts of Sur and Oeste are 0
    std::vector<TWalkFormula> Formulas;   // the handlers of the calculated measures it lays
};

const std::vector<TWalkStart> &WalkStarts();
