#pragma once
// The cube and the starting layouts of the grid walk (tests/GridWalk.h).

#include "GridWalkFormula.h"

#include <QString>

#include <functional>
#include <vector>

class TtvxSlice;

// A small sales cube of RECORDS records: Region, Product, Fecha (a date and time, with its date
// and time parts; some days at a year's turn), Amount and Units (returns below zero), an empty
// region, an empty amount and an empty date among them; with ZEROSOUTHANDWEST every amount of Sur
// is 0 and those of Oeste net to zero.
QString WalkSalesCsv(int records, bool zeroSouthAndWest = false);
// The record of that cube whose date is empty.
inline constexpr int kUndatedRecord = 10;

struct TWalkStart {
    const char *Name;
    int Records;
    std::function<void(TtvxSlice &)> Lay; // run inside one change batch of the slice
    bool ZeroSouthAndWest = false;        // the cube's amounts of Sur are 0, Oeste's net to zero
    std::vector<TWalkFormula> Formulas;   // the handlers of the calculated measures it lays
};

const std::vector<TWalkStart> &WalkStarts();
