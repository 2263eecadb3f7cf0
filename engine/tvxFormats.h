#pragma once

#include "engine/tvxRes.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>

class TtvxXMLItem;

using TNotifyEvent = std::function<void(TObject *Sender)>;

// Each enumeration has an explicit invalid value: what a file that names no known
// identifier reads as. It formats as plain text (kinds) or as an empty text (names).
enum TtvxFormatKind : quint8 { fkText, fkNumeric, fkDateTime, fkBoolean, fkCustom, fkInvalid = 0xFF };
enum TtvxMonthDisplayFormat : quint8 { mdf_Long, mdf_Short, mdf_Custom, mdf_Invalid = 0xFF };
enum TtvxWeekDayDisplayFormat : quint8 { wddf_Long, wddf_Short, wddf_Custom, wddf_Invalid = 0xFF };
enum TtvxQuarterDisplayFormat : quint8 { qdf_System, qdf_Custom, qdf_Invalid = 0xFF };
enum TtvxWeekNumberDisplayFormat : quint8 { wndf_System, wndf_Custom, wndf_Invalid = 0xFF };

// What a value's type processor offers the formatter: the text shown for Null.
class TtvxNullCaptionSource {
public:
    virtual ~TtvxNullCaptionSource() = default;
    virtual QString GetNullCaption() const = 0;
};

// How values of one kind become text.
class TtvxTypeFormat : public TPersistent {
public:
    TtvxTypeFormat();

    TtvxFormatKind Kind() const { return FKind; }
    void SetKind(TtvxFormatKind Value);
    const QString &FormatStr() const { return FFormatStr; }
    void SetFormatStr(const QString &Value);
    const QString &DecSeparator() const { return FDecimalSeparator; }
    void SetDecSeparator(const QString &Value);

    virtual bool Equal(const TtvxTypeFormat *ATypeFormat) const;
    void Assign(const TPersistent *Source) override;
    void ToXML(TtvxXMLItem *AItem) const;
    void FromXML(const TtvxXMLItem *AItem); // fires OnChange once

    TNotifyEvent OnChange;

private:
    void Changed();

    TtvxFormatKind FKind = fkText;
    QString FFormatStr;
    QString FDecimalSeparator; // one character; the locale's after construction
};

// How the parts of a date (month, weekday, quarter, week number) become text.
class TtvxDatePathFormat : public TPersistent {
public:
    TtvxDatePathFormat() { SetDefaults(); }
    void SetDefaults();

    TtvxQuarterDisplayFormat QuarterDisplayFormat() const { return FQuarterDisplayFormat; }
    void SetQuarterDisplayFormat(TtvxQuarterDisplayFormat Value);
    TtvxWeekDayDisplayFormat WeekDayDisplayFormat() const { return FWeekDayDisplayFormat; }
    void SetWeekDayDisplayFormat(TtvxWeekDayDisplayFormat Value);
    TtvxWeekNumberDisplayFormat WeekNumberDisplayFormat() const { return FWeekNumberDisplayFormat; }
    void SetWeekNumberDisplayFormat(TtvxWeekNumberDisplayFormat Value);
    TtvxMonthDisplayFormat MonthDisplayFormat() const { return FMonthDisplayFormat; }
    void SetMonthDisplayFormat(TtvxMonthDisplayFormat Value);

    virtual bool Equal(const TtvxDatePathFormat *AFormat) const;
    void Assign(const TPersistent *Source) override;
    void ToXML(TtvxXMLItem *AItem) const;
    void FromXML(const TtvxXMLItem *AItem); // fires nothing

    TNotifyEvent OnChange;

private:
    void Changed();

    TtvxQuarterDisplayFormat FQuarterDisplayFormat = qdf_System;
    TtvxWeekDayDisplayFormat FWeekDayDisplayFormat = wddf_Long;
    TtvxWeekNumberDisplayFormat FWeekNumberDisplayFormat = wndf_System;
    TtvxMonthDisplayFormat FMonthDisplayFormat = mdf_Long;
};

// The display format of a field or a measure: a type format and a date-part format.
class TtvxFormat : public TPersistent {
public:
    TtvxFormat();
    // AUniqueArray: the dictionary the format belongs to (not owned).
    explicit TtvxFormat(TObject *AUniqueArray);
    ~TtvxFormat() override;

    TtvxTypeFormat *TypeFormat() const { return FTypeFormat.get(); }
    void SetTypeFormat(const TtvxTypeFormat *Value) { FTypeFormat->Assign(Value); }
    TtvxDatePathFormat *DatePathFormat() const { return FDatePathFormat; }
    void SetDatePathFormat(const TtvxDatePathFormat *Value) { FDatePathFormat->Assign(Value); }
    TObject *UniqueArray() const { return FUniqueArray; }

    virtual bool Equal(const TtvxFormat *AFormat) const;
    void Assign(const TPersistent *Source) override;

    // The text of a value; never raises. ADataTypeProcessor gives the Null text.
    QString FormatData(const Variant &AVarValue, const TObject *ADataTypeProcessor = nullptr) const;
    QString FormatDatePath(quint16 AValue, TtvxDateType ADateType, bool ADateTimeConsts) const;
    QString FormatTimePath(quint16 AValue, TtvxTimeType ATimeType) const;
    void ToXML(TtvxXMLItem *AItem) const;
    void FromXML(const TtvxXMLItem *AItem);

    // Makes the format use a date-part format owned elsewhere (nullptr: its own again).
    void ShareDatePathFormat(TtvxDatePathFormat *AShared);

    TNotifyEvent OnChange;

private:
    void PartChanged();

    TObject *FUniqueArray = nullptr;
    std::unique_ptr<TtvxTypeFormat> FTypeFormat;
    std::unique_ptr<TtvxDatePathFormat> FOwnDatePathFormat;
    TtvxDatePathFormat *FDatePathFormat; // its own, or a shared one
};

// True when the format string's first deciding directive takes an integer (d, u).
bool tvxIsIntegerFormat(const QString &AFormatStr);

extern const char *const tvxCustomFormatNotAssigned;
