/*
 * Builds the default value formats and slice settings, and copies them between objects of the same
 * class. TtvxDefaultFormat owns nine value formats and one date-part format that all nine are
 * linked to. SetDefaults fills the nine from the platform's format settings, and
 * DefaultFormatByType picks one of them by data type. The slice settings own two axis settings and
 * one axis-field settings, and each resets and copies its own fields. The store bundles a default
 * format, slice settings, row height and column width, and GetDefaultSettings returns the store
 * that TProcessObjects yields.
 */
#include "engine/tvxDefaultSettings.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ProcessObjects.h"

// --- default format ---

TtvxDefaultFormat::TtvxDefaultFormat()
    : FDatePathFormat(std::make_unique<TtvxDatePathFormat>()),
      FDateFormat(std::make_unique<TtvxFormat>()),
      FDateTimeFormat(std::make_unique<TtvxFormat>()),
      FTimeFormat(std::make_unique<TtvxFormat>()),
      FFloatFormat(std::make_unique<TtvxFormat>()),
      FCurrencyFormat(std::make_unique<TtvxFormat>()),
      FIntegerFormat(std::make_unique<TtvxFormat>()),
      FBooleanFormat(std::make_unique<TtvxFormat>()),
      FTextFormat(std::make_unique<TtvxFormat>()),
      FPercentFormat(std::make_unique<TtvxFormat>())
{
    // Each of the nine formats is given the single date-part format this object owns. A later
    // change to it through SetDatePathFormat therefore reaches all nine at once.
    for (TtvxFormat *f : {FDateFormat.get(), FDateTimeFormat.get(), FTimeFormat.get(), FFloatFormat.get(),
                          FCurrencyFormat.get(), FIntegerFormat.get(), FBooleanFormat.get(), FTextFormat.get(),
                          FPercentFormat.get()})
        f->ShareDatePathFormat(FDatePathFormat.get());
    SetDefaults();
}

TtvxDefaultFormat::~TtvxDefaultFormat() = default;

void TtvxDefaultFormat::SetDefaults()
{
    // The settings are read on every call, so calling SetDefaults again picks up whatever
    // FormatSettings() holds at that moment.
    const TFormatSettings &fs = FormatSettings();
    const QString sep(fs.DecimalSeparator);
    // One row per value format, giving its kind and its pattern. The date and time rows take the
    // short patterns from the settings. Float and percent share one pattern, text gets an empty
    // pattern, and boolean gets a comma-separated false,true pair.
    const struct {
        TtvxFormat *format;
        TtvxFormatKind kind;
        QString formatStr;
    } defaults[] = {
        {FDateFormat.get(), fkDateTime, fs.ShortDateFormat},
        {FTimeFormat.get(), fkDateTime, fs.ShortTimeFormat},
        {FDateTimeFormat.get(), fkDateTime, fs.ShortDateFormat},
        {FFloatFormat.get(), fkNumeric, QStringLiteral("%2.2n")},
        {FCurrencyFormat.get(), fkNumeric, QStringLiteral("%2.2m")},
        {FIntegerFormat.get(), fkNumeric, QStringLiteral("%g")},
        {FBooleanFormat.get(), fkBoolean, QStringLiteral("False,True")},
        {FTextFormat.get(), fkText, QString()},
        {FPercentFormat.get(), fkNumeric, QStringLiteral("%2.2n")},
    };
    // All nine formats get the same decimal separator, taken from fs.DecimalSeparator as text. The
    // date-part format is not touched here.
    for (const auto &d : defaults) {
        TtvxTypeFormat *t = d.format->TypeFormat();
        t->SetKind(d.kind);
        t->SetFormatStr(d.formatStr);
        t->SetDecSeparator(sep);
    }
}

void TtvxDefaultFormat::Assign(const TPersistent *Source)
{
    // Only another TtvxDefaultFormat is copied field by field. Any other source goes to
    // TPersistent::Assign.
    const auto *src = dynamic_cast<const TtvxDefaultFormat *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Each setter assigns into the existing type-format part, so no TtvxFormat object is replaced
    // and pointers handed out earlier stay valid.
    SetBooleanFormat(src->BooleanFormat());
    SetDateFormat(src->DateFormat());
    SetTimeFormat(src->TimeFormat());
    SetDateTimeFormat(src->DateTimeFormat());
    SetFloatFormat(src->FloatFormat());
    SetCurrencyFormat(src->CurrencyFormat());
    SetIntegerFormat(src->IntegerFormat());
    SetTextFormat(src->TextFormat());
    SetPercentFormat(src->PercentFormat());
    // The date-part format is copied into the existing object, so the nine formats stay linked to
    // it.
    SetDatePathFormat(src->DatePathFormat());
}

TtvxFormat *TtvxDefaultFormat::DefaultFormatByType(TtvxDataType ADataType) const
{
    // Mapping example: tvdt_Word returns the integer format and tvdt_BCD the float format. Any
    // type not listed falls to the text format. The result is never null, because the constructor
    // creates all nine formats.
    switch (ADataType) {
    case tvdt_Integer:
    case tvdt_Byte:
    case tvdt_Word:
    case tvdt_SmallInteger:
    case tvdt_LargeInteger: return FIntegerFormat.get();
    case tvdt_DateTime: return FDateTimeFormat.get();
    case tvdt_Date: return FDateFormat.get();
    case tvdt_Time: return FTimeFormat.get();
    case tvdt_Double:
    case tvdt_BCD: return FFloatFormat.get();
    case tvdt_Currency: return FCurrencyFormat.get();
    case tvdt_Boolean: return FBooleanFormat.get();
    default: return FTextFormat.get();
    }
}

// --- slice settings ---

void TtvxAxisDefaultSettings::SetDefaults()
{
    // These are the same values as the header's member initializers, so a reset object matches a
    // freshly built one.
    FGrandTotalPosition = tvtp_Before;
    FShowTotalAs = sta_AsTotal;
}

void TtvxAxisDefaultSettings::Assign(const TPersistent *Source)
{
    // Same pattern as the other Assign methods: only this exact class is copied, and anything else
    // goes to the base class.
    const auto *src = dynamic_cast<const TtvxAxisDefaultSettings *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FGrandTotalPosition = src->FGrandTotalPosition;
    FShowTotalAs = src->FShowTotalAs;
}

void TtvxAxisFieldDefaultSettings::SetDefaults()
{
    // Both fields go back to their header initial values: totals before, ascending sort.
    FTotalPosition = tvtp_Before;
    FSortDirection = tvsd_Asc;
}

void TtvxAxisFieldDefaultSettings::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxAxisFieldDefaultSettings *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FTotalPosition = src->FTotalPosition;
    FSortDirection = src->FSortDirection;
}

// SetDefaults is not called here. The sub-objects start from their member initializers, which
// equal their SetDefaults values.
TtvxSliceDefaultSettings::TtvxSliceDefaultSettings()
    : FYAxisSettings(std::make_unique<TtvxAxisDefaultSettings>()),
      FXAxisSettings(std::make_unique<TtvxAxisDefaultSettings>()),
      FAxisFieldSettings(std::make_unique<TtvxAxisFieldDefaultSettings>())
{
}

TtvxSliceDefaultSettings::~TtvxSliceDefaultSettings() = default;

void TtvxSliceDefaultSettings::SetDefaults()
{
    FYAxisSettings->SetDefaults();
    FXAxisSettings->SetDefaults();
    FAxisFieldSettings->SetDefaults();
}

// Each child copies from its counterpart, Y into Y and X into X. The children's own Assign methods
// do the field work.
void TtvxSliceDefaultSettings::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxSliceDefaultSettings *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FYAxisSettings->Assign(src->FYAxisSettings.get());
    FXAxisSettings->Assign(src->FXAxisSettings.get());
    FAxisFieldSettings->Assign(src->FAxisFieldSettings.get());
}

// --- store ---

TtvxDefaultSettingsStore::TtvxDefaultSettingsStore()
    : FFormat(std::make_unique<TtvxDefaultFormat>()), FSliceSettings(std::make_unique<TtvxSliceDefaultSettings>())
{
    // Runs after both members exist. It resets the format a second time, since the
    // TtvxDefaultFormat constructor already called its own SetDefaults.
    SetDefaults();
}

TtvxDefaultSettingsStore::~TtvxDefaultSettingsStore() = default;

void TtvxDefaultSettingsStore::SetDefaults()
{
    FFormat->SetDefaults();
    FSliceSettings->SetDefaults();
    // These values equal the header initializers, so reset and construction agree.
    FRowHeight = 18;
    FColWidth = 100;
}

TtvxDefaultSettingsStore *GetDefaultSettings()
{
    // Returns the address of the object TProcessObjects::Get holds for this type. Callers must not
    // delete it.
    return &TProcessObjects::Get<TtvxDefaultSettingsStore>();
}

// The component keeps no state of its own. All its properties read and write through
// GetDefaultSettings.
TtvxDefaultSettings::TtvxDefaultSettings(TComponent *AOwner) : TComponent(AOwner) {}
