#pragma once

#include "slice/tvxSliceTypes.h"

#include <QString>
#include <QStringList>

class TtvxAxisContainer;

// The caption path of a visible header cell: the member captions from the top
// level down to the cell, a total closed by the caption its axis gives totals
// (the grand total by its own caption), a measure entry by the measure's caption.
QString AxisCellPath(const TtvxAxisContainer *AAxis, int AVisIndex);
// The caption of one node of the axis tree (tree level ALevel, index in level AIndex).
QString AxisNodeCaption(const TtvxAxisContainer *AAxis, int ALevel, int AIndex);
// The total caption of a node, by the axis's ShowTotalAs.
QString AxisTotalCaption(const TtvxAxisContainer *AAxis, int ALevel, int AIndex);
// One line per visible header cell: "level<TAB>path".
QStringList AxisVisibleLines(const TtvxAxisContainer *AAxis);
// The header caption of an additional total of aggregate AFunc ("Sum" and the like); empty for none.
QString AgrFuncCaption(TtvxAgrFunc AFunc);
