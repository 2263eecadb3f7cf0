#pragma once
// What a step of the grid walk acted on, read where the user acts (tests/GridWalk.h): the header
// a menu's hide or fold entry was chosen on, and the row or column the grid showed focused when an
// axis was sorted by it. Once the step is done, exactly that node went (a hide: it and the nodes
// below it; a fold: the nodes below it; an unfold: none), every other node of its axis still shows
// but for its ancestors (whose totals may go with it), and the axis sorts by the node and total the
// grid showed focused.

#include <QPoint>
#include <QSet>
#include <QString>

class TtvxSlice;
class TtvxSliceGrid;

class TActedNodes {
public:
    // Records what ENTRY, a menu's caption chosen on a menu opened at AT on GRID (in its
    // coordinates; null: from the keyboard), acts on; nothing when it hides, folds or sorts nothing
    // the walk follows.
    void Record(TtvxSliceGrid &grid, const QPoint &at, const QString &entry);
    // The fault found once the step is done, or an empty text; forgets what was recorded.
    QString Check(const TtvxSlice &slice);

private:
    QString CheckHeader(const TtvxSlice &slice) const;
    QString CheckSort(const TtvxSlice &slice) const;

    enum TAct { naNone, naHide, naFold, naUnfold, naSort };
    TAct act_ = naNone;
    bool columns_ = false; // the axis of the header, or the axis sorted
    QString key_;          // the node's identity: the header's, or the focused one across the sorted axis
    int additional_ = -1;  // the focused cell's additional total
    QString described_;    // the header or the focused cell, as the grid shows it
    QSet<QString> before_; // the nodes the header's axis showed before the step, each with its measure
};
