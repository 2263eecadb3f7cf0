#pragma once

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <vector>

class TtvxAxisContainer;
class TtvxAxisField;

// What a header cell is; bit i of the set is value i.
enum TtvxPropertyOfCellAxis : quint8 {
    pca_Simple, pca_GrandTotal, pca_GroupValue, pca_LastLevel, pca_StartTotal, pca_Expanded, pca_Collapsed,
    pca_HExpanded, pca_HCollapsed, pca_GExpanded, pca_GCollapsed, pca_GSingle, pca_Empty, pca_EmptySubGroup,
    pca_Sort, pca_TreeMeasureCell, pca_TreeCellWithMeasure, pca_Other, pca_MeasureCell,
};
using TtvxPropertiesOfCellAxis = TtvxEnumSet<TtvxPropertyOfCellAxis, 19>;

struct TtvxCellRect {
    qint16 Level = 0, SizeLevel = 0;
    qint32 Cell = 0, SizeCell = 0;
};

// One header cell, as handed to the drawing side.
struct TtvxSliceDrawHeader {
    TtvxPropertiesOfCellAxis CellProperties;
    qint32 Cell = 0;
    qint16 Level = 0;
    qint16 MeasureIndex = -1;
    qint16 TotalIndex = -1;
    qint16 NodeLevel = 0;
    qint32 NodeIndex = 0;
    TtvxCellRect TreeRect;
    QString Text;
    TAlignment Alignment = taLeftJustify;
    qint32 ValueIndex = -2;
};

// Filled by the caller's callback; the traversal only zeroes it.
struct TtvxSliceDrawHeaderResult {
    qint32 ARight = 0, ABottom = 0;
    std::vector<qint32> AArrayLeftCoords, AArrayLeftCoordsForY;
};

// True ends the walk after the current cell.
using TtvxSliceAxisDrawCellProc = std::function<bool(const TtvxAxisContainer *, const TtvxSliceDrawHeader &)>;

struct TtvxAxisLevelInfo {
    bool IsVisible = false, IsMeasure = false;
    TtvxAxisField *RegionField = nullptr;
    TtvxAxisTreeLevelType LevelType = tvATLT_Simple;
    qint16 Level = -1;
};

// The header cells of real levels AStartLevel .. AStopLevel from the visible cell AStartCell on,
// parents after their children; a cell's TreeRect.Cell counts from AStartCell.
TtvxSliceDrawHeaderResult TraverseAxis(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AStopLevel,
                                       qint32 AStartCell, const TtvxSliceAxisDrawCellProc &ADrawProc);
void TraverseAxis_Grid(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AStopLevel, qint32 AStartCell,
                       const TtvxSliceAxisDrawCellProc &ADrawProc);
// All levels in one header column, a node before its children.
void TraverseAxis_Tree(const TtvxAxisContainer *AAxis, qint32 AStartCell, const TtvxSliceAxisDrawCellProc &ADrawProc);

TtvxAxisLevelInfo GetLevelInfo(const TtvxAxisContainer *AAxis, qint16 AAbsLevelIndex);
TtvxAxisLevelInfo GetLevelInfoWOMeasures(const TtvxAxisContainer *AAxis, qint16 ALevelIndex);
TtvxAxisLevelInfo GetVisibleLevelInfo(const TtvxAxisContainer *AAxis, qint16 AVisLevelIndex);
qint16 GetIndexOfVisibleLevel(const TtvxAxisContainer *AAxis, qint16 AVisLevelIndex);
qint16 GetVisibleIndexOfLevel(const TtvxAxisContainer *AAxis, qint16 AAbsLevelIndex);

// Navigation among sibling nodes (tree levels); -1 when there is no such node.
qint32 CellIndexWithOffset(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AOffsetLevel,
                           qint32 AIndexInLevel, qint32 AOffset);
qint32 CellIndexWithOffsetOnValue(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AOffsetLevel,
                                  qint32 AIndexInLevel, const Variant &AOffsetValue);
qint32 CellIndexWithValues(const TtvxAxisContainer *AAxis, const std::vector<Variant> &AValues);

class TtvxSliceField;
// Puts a slice field on the axis (taking it out of another region): as the last axis field, or at AIndex.
// AddDimension returns its field index, -1 for no field.
int AddDimension(TtvxAxisContainer *AAxis, TtvxSliceField *ASliceField, const QString &AName,
                 const QString &ACaption);
void InsertDimension(TtvxAxisContainer *AAxis, TtvxSliceField *ASliceField, int AIndex, const QString &AName,
                     const QString &ACaption);
void DeleteDimension(TtvxAxisContainer *AAxis, int AIndex);
