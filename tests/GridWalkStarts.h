#pragma once
// The cube and the starting layouts of the grid walk (tests/GridWalk.h).

#include <QString>

#include <functional>
#include <vector>

class TtvxSlice;

// A small sales cube of RECORDS records: Region, Product, Fecha (with its date parts), Amount
// and Units, an empty region and an empty amount among them.
QString WalkSalesCsv(int records);

struct TWalkStart {
    const char *Name;
    int Records;
    std::function<void(TtvxSlice &)> Lay; // run inside one change batch of the slice
};

const std::vector<TWalkStart> &WalkStarts();
