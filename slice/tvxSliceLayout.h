#pragma once

// What the layout units (tvxSliceLayout*.cpp) share: the identifier names that
// enumerations are written by, and the procedures that older layouts generate.

#include "engine/tvxXml.h"

#include <QString>

#include <cstddef>
#include <vector>

class TStream;
class TtvxMeasureField;
class TtvxSlice;
class TtvxXMLItem;

namespace tvx_layout {

inline constexpr const char *AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
inline constexpr const char *SortDirectionNames[] = {"tvsd_Asc", "tvsd_Desc"};
inline constexpr const char *TotalPositionNames[] = {"tvtp_Before", "tvtp_After", "tvtp_Hide"};
inline constexpr const char *TypeSortAxisNames[] = {"md_tsa_ByAxisValue", "md_tsa_ByTotalValue",
                                                    "md_tsa_BySelected"};
inline constexpr const char *AxisTypeNames[] = {"at_Standard", "at_Tree"};
inline constexpr const char *AgrFuncNames[] = {
    "af_None",     "af_Sum",        "af_Count",        "af_Min",         "af_Max",          "af_Avg",
    "af_Mul",      "af_Variance",   "af_StdDev",       "af_VarianceS",   "af_StdDevS",      "af_Formula",
    "af_CountOfUnique", "af_FirstValue", "af_ListOfUnique", "af_LastValue", "af_FormulaDetail"};
inline constexpr const char *DisplayAsNames[] = {"da_Value",           "da_RowPercentTotal", "da_ColPercentTotal",
                                                 "da_RowPercentLevel", "da_ColPercentLevel", "da_GrandTotalPercent",
                                                 "da_RowRank",         "da_ColRank"};
inline constexpr const char *ConflictResolveNames[] = {"tcrEmptyValue", "tcrUseXAxis", "tcrUseYAxis"};
inline constexpr const char *TopTypeNames[] = {"ttMax", "ttMin"};
inline constexpr const char *ContinuousHighlightKindNames[] = {"chkTwoColorScale", "chkThreeColorScale", "chkBarChart",
                                                               "chkIconSet"};
inline constexpr const char *ContinuousHighlightValueNames[] = {
    "chvBoundByRow",   "chvBoundByCol",      "chvNumber",         "chvPercentByRow",
    "chvPercentByCol", "chvPercentileByRow", "chvPercentileByCol"};

// The position of a name in ANames (any case), -1 when it is none of them.
template <std::size_t N>
int NameIndex(const QString &AName, const char *const (&ANames)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (AName.compare(QLatin1String(ANames[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

template <typename E, std::size_t N>
void WriteEnum(TtvxXMLItem *AItem, const QString &AName, E AValue, const char *const (&ANames)[N])
{
    const std::size_t i = std::size_t(AValue);
    AItem->SetProp(AName, i < N ? QLatin1String(ANames[i]) : QLatin1String(ANames[0]));
}

// An absent attribute or a name it does not know keeps ACurrent.
template <typename E, std::size_t N>
E ReadEnum(const TtvxXMLItem *AItem, const QString &AName, E ACurrent, const char *const (&ANames)[N])
{
    const int i = NameIndex(AItem->GetProp(AName), ANames);
    return i < 0 ? ACurrent : E(i);
}

// The first child of that name in any case, nullptr when there is none.
inline TtvxXMLItem *ChildAnyCase(TtvxXMLItem *AItem, const QString &AName)
{
    const int i = AItem->Find(AName);
    return i < 0 ? nullptr : AItem->Items(i);
}

// The first "end." (any case) that closes a block, not the tail of a longer name, becomes
// "end;": the procedure bodies of older layouts were written as whole programs.
QString ReplaceProgramEnd(const QString &ABody);

// The two lines of a generated procedure go to the top of the slice script: its header for
// AName and ABody (an empty body gives "begin end;").
void InsertGeneratedProcedure(TtvxSlice &ASlice, const QString &AName, const QString &ABody);

// A measure whose cube field AFieldName the slice lacks is not made: the load notes it and goes on.
void LeaveOutMeasure(TtvxSlice &ASlice, const QString &ACaption, const QString &AFieldName);

// Older layouts generate Pascal: the script that Clear reset for the current language becomes
// an empty PascalScript program first.
void UsePascalScript(TtvxSlice &ASlice);

// A highlight range of a legacy measure record.
struct TtvxLegacyRange {
    static constexpr qint32 NoColor = 0x1FFFFFFF;
    double Low = 0, High = 0; // -1.7e308 and 1.7e308: open bounds
    qint32 TextColor = NoColor, FillColor = NoColor;
};

// The range rules of the older layouts become the measure's range highlights.
void ReadVersion1Ranges(TtvxMeasureField &AMeasure, TtvxXMLItem *ARanges);
void ApplyLegacyRanges(TtvxMeasureField &AMeasure, const std::vector<TtvxLegacyRange> &ARanges);

// The readers of the older layouts. The version-1 reader runs inside LoadFromXML's change
// batch; the legacy reader opens and closes its own.
bool LoadVersion1(TtvxSlice &ASlice, TtvxXMLItem *ARoot);
bool LoadLegacy(TtvxSlice &ASlice, TStream &AStream, quint16 AVersion);

} // namespace tvx_layout
