/*
 * Declares the default-settings types: value formats per data kind, axis and axis-field defaults
 * for total placement and sorting, and a store that bundles them with row height and column width.
 * Ownership nests by unique_ptr. The store owns one TtvxDefaultFormat and one
 * TtvxSliceDefaultSettings, and the slice settings own two axis settings and one axis-field
 * settings. Setters for sub-objects never swap a pointer; they call Assign into the owned object,
 * so pointers returned by the getters stay valid for the owner's lifetime. TtvxDefaultSettings is
 * a component whose properties all forward to the object GetDefaultSettings returns.
 */
#pragma once

#include "engine/tvxFormats.h"
#include "engine/tvxTypes.h"

#include "platform/rtl/Component.h"

#include <memory>

// tvtp_Before is the starting value for both the axis grand total and the axis-field total.
enum TtvxTotalPosition : quint8 { tvtp_Before, tvtp_After, tvtp_Hide };
// Axis-field settings start at tvsd_Asc.
enum TtvxSortDirection : quint8 { tvsd_Asc, tvsd_Desc };
// Axis settings start at sta_AsTotal.
enum TtvxShowTotalAs : quint8 { sta_AsTotal, sta_AsParentValue, sta_AsTotalWithParentValue };

// One default format per kind of value; the nine share one date-part format.
class TtvxDefaultFormat : public TPersistent {
public:
    // Creates all ten formats, links the nine value formats to the date-part format, then applies
    // SetDefaults.
    TtvxDefaultFormat();
    ~TtvxDefaultFormat() override;

    // Refills the nine value formats from the current format settings. The date-part format keeps
    // its state.
    void SetDefaults();
    void Assign(const TPersistent *Source) override;
    // Never returns null; unlisted data types fall back to the text format.
    TtvxFormat *DefaultFormatByType(TtvxDataType ADataType) const;

    // The type-format part of each format, as stored; writing assigns into it.
    TtvxTypeFormat *BooleanFormat() const { return FBooleanFormat->TypeFormat(); }
    TtvxTypeFormat *DateFormat() const { return FDateFormat->TypeFormat(); }
    TtvxTypeFormat *TimeFormat() const { return FTimeFormat->TypeFormat(); }
    TtvxTypeFormat *DateTimeFormat() const { return FDateTimeFormat->TypeFormat(); }
    TtvxTypeFormat *FloatFormat() const { return FFloatFormat->TypeFormat(); }
    TtvxTypeFormat *CurrencyFormat() const { return FCurrencyFormat->TypeFormat(); }
    TtvxTypeFormat *IntegerFormat() const { return FIntegerFormat->TypeFormat(); }
    TtvxTypeFormat *TextFormat() const { return FTextFormat->TypeFormat(); }
    TtvxTypeFormat *PercentFormat() const { return FPercentFormat->TypeFormat(); }
    // Copies Value into the stored type-format part. The TtvxFormat object itself stays the same
    // one.
    void SetBooleanFormat(const TtvxTypeFormat *Value) { BooleanFormat()->Assign(Value); }
    void SetDateFormat(const TtvxTypeFormat *Value) { DateFormat()->Assign(Value); }
    void SetTimeFormat(const TtvxTypeFormat *Value) { TimeFormat()->Assign(Value); }
    void SetDateTimeFormat(const TtvxTypeFormat *Value) { DateTimeFormat()->Assign(Value); }
    void SetFloatFormat(const TtvxTypeFormat *Value) { FloatFormat()->Assign(Value); }
    void SetCurrencyFormat(const TtvxTypeFormat *Value) { CurrencyFormat()->Assign(Value); }
    void SetIntegerFormat(const TtvxTypeFormat *Value) { IntegerFormat()->Assign(Value); }
    void SetTextFormat(const TtvxTypeFormat *Value) { TextFormat()->Assign(Value); }
    void SetPercentFormat(const TtvxTypeFormat *Value) { PercentFormat()->Assign(Value); }
    // This is the one date-part format linked into all nine value formats, so changing it changes
    // them all.
    TtvxDatePathFormat *DatePathFormat() const { return FDatePathFormat.get(); }
    // Copies rather than replaces, which keeps the link the nine formats hold.
    void SetDatePathFormat(const TtvxDatePathFormat *Value) { FDatePathFormat->Assign(Value); }

    // The whole formats, for copying into a cube's own set.
    TtvxFormat *FormatOfDates() const { return FDateFormat.get(); }
    // Unlike the getters above, these return the whole TtvxFormat rather than only its type-format
    // part.
    TtvxFormat *FormatOfDateTimes() const { return FDateTimeFormat.get(); }
    TtvxFormat *FormatOfTimes() const { return FTimeFormat.get(); }
    TtvxFormat *FormatOfFloats() const { return FFloatFormat.get(); }
    TtvxFormat *FormatOfCurrency() const { return FCurrencyFormat.get(); }
    TtvxFormat *FormatOfIntegers() const { return FIntegerFormat.get(); }
    TtvxFormat *FormatOfBooleans() const { return FBooleanFormat.get(); }
    TtvxFormat *FormatOfTexts() const { return FTextFormat.get(); }
    TtvxFormat *FormatOfPercents() const { return FPercentFormat.get(); }

private:
    std::unique_ptr<TtvxDatePathFormat> FDatePathFormat; // shared by the nine formats
    // Created once in the constructor and never reassigned, so none is null while the object
    // lives.
    std::unique_ptr<TtvxFormat> FDateFormat, FDateTimeFormat, FTimeFormat, FFloatFormat, FCurrencyFormat,
        FIntegerFormat, FBooleanFormat, FTextFormat, FPercentFormat;
};

class TtvxAxisDefaultSettings : public TPersistent {
public:
    void SetDefaults();
    void Assign(const TPersistent *Source) override;
    TtvxTotalPosition GrandTotalPosition() const { return FGrandTotalPosition; }
    void SetGrandTotalPosition(TtvxTotalPosition Value) { FGrandTotalPosition = Value; }
    TtvxShowTotalAs ShowTotalAs() const { return FShowTotalAs; }
    void SetShowTotalAs(TtvxShowTotalAs Value) { FShowTotalAs = Value; }

private:
    // These equal the values SetDefaults writes.
    TtvxTotalPosition FGrandTotalPosition = tvtp_Before;
    TtvxShowTotalAs FShowTotalAs = sta_AsTotal;
};

class TtvxAxisFieldDefaultSettings : public TPersistent {
public:
    void SetDefaults();
    void Assign(const TPersistent *Source) override;
    TtvxTotalPosition TotalPosition() const { return FTotalPosition; }
    void SetTotalPosition(TtvxTotalPosition Value) { FTotalPosition = Value; }
    TtvxSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TtvxSortDirection Value) { FSortDirection = Value; }

private:
    // These equal the values SetDefaults writes.
    TtvxTotalPosition FTotalPosition = tvtp_Before;
    TtvxSortDirection FSortDirection = tvsd_Asc;
};

// The X axis is the column axis, the Y axis the row axis.
class TtvxSliceDefaultSettings : public TPersistent {
public:
    // Creates the three sub-objects without calling SetDefaults. They start from their own member
    // initializers.
    TtvxSliceDefaultSettings();
    ~TtvxSliceDefaultSettings() override;
    void SetDefaults();
    void Assign(const TPersistent *Source) override;
    TtvxAxisDefaultSettings *XAxisSettings() const { return FXAxisSettings.get(); }
    // Copies into the owned axis settings, so a pointer from XAxisSettings stays valid.
    void SetXAxisSettings(const TtvxAxisDefaultSettings *Value) { FXAxisSettings->Assign(Value); }
    TtvxAxisDefaultSettings *YAxisSettings() const { return FYAxisSettings.get(); }
    void SetYAxisSettings(const TtvxAxisDefaultSettings *Value) { FYAxisSettings->Assign(Value); }
    TtvxAxisFieldDefaultSettings *AxisFieldSettings() const { return FAxisFieldSettings.get(); }
    void SetAxisFieldSettings(const TtvxAxisFieldDefaultSettings *Value) { FAxisFieldSettings->Assign(Value); }

private:
    std::unique_ptr<TtvxAxisDefaultSettings> FYAxisSettings;
    std::unique_ptr<TtvxAxisDefaultSettings> FXAxisSettings;
    std::unique_ptr<TtvxAxisFieldDefaultSettings> FAxisFieldSettings;
};

// The process-wide defaults that new cubes, slices and grids copy.
class TtvxDefaultSettingsStore : public TObject {
public:
    // Creates the format and slice settings, then calls SetDefaults.
    TtvxDefaultSettingsStore();
    ~TtvxDefaultSettingsStore() override;
    // Resets the format, slice settings, row height and column width. Through
    // TtvxDefaultFormat::SetDefaults, the date-part format is left as it is.
    void SetDefaults();

    TtvxDefaultFormat *Format() const { return FFormat.get(); }
    // Copies Value into the owned format and does not take ownership of Value.
    void SetFormat(const TtvxDefaultFormat *Value) { FFormat->Assign(Value); }
    qint32 RowHeight() const { return FRowHeight; }
    // No range check: any qint32, including zero or a negative value, is stored as given.
    void SetRowHeight(qint32 Value) { FRowHeight = Value; }
    qint32 ColWidth() const { return FColWidth; }
    void SetColWidth(qint32 Value) { FColWidth = Value; }
    TtvxSliceDefaultSettings *SliceSettings() const { return FSliceSettings.get(); }
    void SetSliceSettings(const TtvxSliceDefaultSettings *Value) { FSliceSettings->Assign(Value); }

private:
    std::unique_ptr<TtvxDefaultFormat> FFormat;
    qint32 FRowHeight = 18;
    qint32 FColWidth = 100;
    std::unique_ptr<TtvxSliceDefaultSettings> FSliceSettings;
};

// Never returns null, since it takes the address of the object TProcessObjects::Get returns.
TtvxDefaultSettingsStore *GetDefaultSettings();

// A component that shows the process-wide store; every instance shows the same one.
class TtvxDefaultSettings : public TComponent {
public:
    // The owner goes to TComponent only; this component keeps no state of its own.
    explicit TtvxDefaultSettings(TComponent *AOwner = nullptr);

    // Every accessor looks up the store on each call, so all instances, and any direct user of
    // GetDefaultSettings, see the same values.
    TtvxDefaultFormat *Format() const { return GetDefaultSettings()->Format(); }
    void SetFormat(const TtvxDefaultFormat *Value) { GetDefaultSettings()->SetFormat(Value); }
    TtvxSliceDefaultSettings *SliceSettings() const { return GetDefaultSettings()->SliceSettings(); }
    void SetSliceSettings(const TtvxSliceDefaultSettings *Value) { GetDefaultSettings()->SetSliceSettings(Value); }
    qint32 RowHeight() const { return GetDefaultSettings()->RowHeight(); }
    void SetRowHeight(qint32 Value) { GetDefaultSettings()->SetRowHeight(Value); }
    qint32 ColWidth() const { return GetDefaultSettings()->ColWidth(); }
    void SetColWidth(qint32 Value) { GetDefaultSettings()->SetColWidth(Value); }
    // A fixed string; SetVersion ignores its argument, so the reported version never changes.
    QString Version() const { return QStringLiteral("2.1.1"); }
    void SetVersion(const QString &) {}
    // Resets the shared store, which affects every instance and every other user of
    // GetDefaultSettings.
    void SetDefaults() { GetDefaultSettings()->SetDefaults(); }
};
