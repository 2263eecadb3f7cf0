/*
 * Helpers shared by the slice exporters. They cover header captions for an axis, the kind and
 * format each data cell is written with, typed values of raw records, whole date texts, and text
 * stripped for XML. HeaderCaptions builds on VisibleLevelCaptions and folds a tree-like axis into
 * a members caption and a measures caption. ClassifyCell decides from the measure's display mode
 * first and from the cell's value type second. RawRecordCell and RawPartNumber read a record's
 * value through the source holder and handle date and time parts by their codes.
 */
#include "export/tvxExportCells.h"

#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCubeField.h"
#include "engine/tvxFormats.h"
#include "platform/rtl/Format.h"

std::vector<TtvxLevelCaption> VisibleLevelCaptions(const TtvxSlice &ASlice, const TtvxAxisContainer *AAxis)
{
    std::vector<TtvxLevelCaption> out;
    for (int level = 0; level < AAxis->RealLevelCount(); ++level) {
        const TtvxAxisLevelInfo info = GetLevelInfo(AAxis, qint16(level));
        // Hidden levels are skipped, so positions in the result no longer match level numbers.
        if (!info.IsVisible)
            continue;
        if (info.IsMeasure)
            out.push_back({ASlice.MeasuresContainer()->Caption(), true});
        else
            out.push_back({info.RegionField ? info.RegionField->Caption() : QString(), false});
    }
    return out;
}

std::vector<TtvxLevelCaption> HeaderCaptions(const TtvxSlice &ASlice, const TtvxAxisContainer *AAxis)
{
    std::vector<TtvxLevelCaption> levels = VisibleLevelCaptions(ASlice, AAxis);
    // Any layout other than at_Tree keeps one caption per visible level.
    if (AAxis->AxisType() != at_Tree)
        return levels;
    std::vector<TtvxLevelCaption> out;
    QStringList members;
    for (const TtvxLevelCaption &c : levels)
        if (!c.IsMeasure)
            members << c.Text;
    // The members caption depends only on LevelCount, so it is pushed even when no member field is
    // visible, with empty text. For example, fields "Year" and "Month" give "Year / Month".
    if (AAxis->LevelCount() > 0)
        out.push_back({members.join(QStringLiteral(" / ")), false});
    // The measures caption comes second, and only when the axis holds the measures level.
    if (AAxis->MeasuresLevel() >= 0)
        out.push_back({ASlice.MeasuresContainer()->Caption(), true});
    return out;
}

qint16 LastHeaderLevel(const TtvxAxisContainer *AAxis)
{
    // An axis with no real levels still walks level 0: no levels give 0, and three levels give 2.
    return qint16(std::max<int>(AAxis->RealLevelCount(), 1) - 1);
}

TtvxExportCell ClassifyCell(const TtvxSlice &ASlice, const TtvxMeasureCell &ACell)
{
    const TtvxMeasureField *measure =
        ACell.MeasureIndex >= 0 ? ASlice.MeasuresContainer()->GetMeasure(ACell.MeasureIndex) : nullptr;
    if (measure) {
        // The percent and rank modes decide the kind before the value is looked at.
        switch (measure->DisplayAs()) {
        case da_RowPercentTotal:
        case da_ColPercentTotal:
        case da_RowPercentLevel:
        case da_ColPercentLevel:
        case da_GrandTotalPercent:
            return {TtvxCellKind::Percent, nullptr};
        case da_RowRank:
        case da_ColRank:
            return {TtvxCellKind::Rank, nullptr};
        case da_Value:
            break;
        }
    }
    const TtvxFormat *format = measure ? measure->DisplayFormat() : nullptr;
    // A number carries the measure's format whatever kind that format is.
    if (IsNumberValue(ACell.Value))
        return {TtvxCellKind::Number, format};
    if (IsDateValue(ACell.Value)) {
        const bool dateFormat = format && format->TypeFormat()->Kind() == fkDateTime;
        // With no measure or no slice field, the value is taken as a date and time.
        const TtvxDataType type = measure && measure->SliceField() ? measure->SliceField()->DataType() : tvdt_DateTime;
        return {TtvxCellKind::Date, dateFormat ? format : nullptr, type};
    }
    // A cell is blank only when its value is null or empty and its text is only whitespace; a null
    // with text is Text.
    if (ACell.Value.IsNullOrEmpty() && ACell.StrValue.trimmed().isEmpty())
        return {TtvxCellKind::Blank, nullptr};
    return {TtvxCellKind::Text, nullptr};
}

bool IsNumberValue(const Variant &AValue)
{
    // Booleans are left out even when Variant counts them as numeric.
    return AValue.IsNumeric() && AValue.VarType() != varBoolean;
}

bool IsDateValue(const Variant &AValue)
{
    return AValue.VarType() == varDate || AValue.VarType() == varSQLTimeStamp;
}

QString WholeDateText(TDateTime AValue, TtvxDataType AType)
{
    switch (AType) {
    case tvdt_Date: return DateToStr(AValue);
    case tvdt_Time: return TimeToStr(AValue);
    default: return FormatDateTime(QStringLiteral("ddddd tt"), AValue);
    }
}

TtvxRawCell RawRecordCell(const TtvxSourceHolder &ARecords, int ARecord, const TtvxCommonField *AField)
{
    const Variant value = ARecords.GetUniqueValueAsVariant(ARecord, AField);
    if (value.IsNullOrEmpty())
        return {};
    const QString text = ARecords.GetUniqueValueCaption(ARecord, AField);
    if (dynamic_cast<const TtvxCommonStdPathField *>(AField)) {
        // A part's value is a code (115 for week 15 of the year, 1 for Monday, 0 for a null
        // date): the caption is the value, and a part of a null is null.
        const TtvxCommonField *master = AField->MasterField();
        int number = 0;
        if ((master && ARecords.GetUniqueValueAsVariant(ARecord, master).IsNullOrEmpty()) || text.trimmed().isEmpty())
            return {};
        // A whole-number caption becomes a number, and Value holds the integer. A name such as a
        // weekday stays text.
        if (TryStrToInt(text.trimmed(), number))
            return {TtvxCellKind::Number, double(number), text, Variant(number)};
        return {TtvxCellKind::Text, 0, text};
    }
    if (IsDateValue(value))
        return {TtvxCellKind::Date, value.AsDateTime(), text};
    if (value.VarType() == varBoolean)
        return {TtvxCellKind::Boolean, value.AsBoolean() ? 1.0 : 0.0, text};
    if (IsNumberValue(value))
        return {TtvxCellKind::Number, value.AsDouble(), text, value};
    return {TtvxCellKind::Text, 0, text};
}

bool RawPartNumber(const TtvxSourceHolder &ARecords, int ARecord, const TtvxCommonField *AField, int &ANumber)
{
    const TtvxCommonField *master = AField->MasterField();
    if (master && ARecords.GetUniqueValueAsVariant(ARecord, master).IsNullOrEmpty())
        return false;
    const Variant code = ARecords.GetUniqueValueAsVariant(ARecord, AField);
    // A null code or a negative code has no number.
    if (code.IsNullOrEmpty() || code.AsInteger() < 0)
        return false;
    ANumber = code.AsInteger();
    const auto *datePart = dynamic_cast<const TtvxCommonDatePathField *>(AField);
    if (datePart && datePart->DateType() == odt_WeekNumber) {
        // Weeks of the previous year keep their number, weeks of the own year are 100 + the
        // number, and 200 is the first week of the next year.
        if (ANumber >= 200)
            ANumber = 1;
        else if (ANumber > 100)
            ANumber -= 100;
    }
    // A date part needs a positive number; other fields accept 0. For example, week code 115 gives
    // 15, 207 gives 1, and 52 stays 52.
    return ANumber > 0 || !datePart;
}

QString XMLCleanText(const QString &AText)
{
    QString out;
    out.reserve(AText.size());
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        const char16_t u = c.unicode();
        // C0 controls other than tab, line feed and carriage return are dropped.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        // A surrogate pair is copied whole, and the index moves past its low half.
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate()) {
            out += c;
            out += AText[++i];
            continue;
        }
        // Any surrogate that reaches this point has no partner and is dropped.
        if (c.isSurrogate())
            continue;
        out += c;
    }
    return out;
}
