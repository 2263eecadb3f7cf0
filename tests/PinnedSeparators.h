#pragma once
// The program's decimal and thousands separators pinned for one test, and
// the record as it was afterwards: what a number typed means never hangs on
// the record another test left.

#include "platform/rtl/FormatSettings.h"

class TPinnedSeparators {
public:
    TPinnedSeparators(QChar decimal, QChar thousands) : saved_(FormatSettings())
    {
        FormatSettings().DecimalSeparator = decimal;
        FormatSettings().ThousandSeparator = thousands;
        FormatSettingsChanged();
    }
    ~TPinnedSeparators()
    {
        FormatSettings() = saved_;
        FormatSettingsChanged();
    }
    TPinnedSeparators(const TPinnedSeparators &) = delete;
    TPinnedSeparators &operator=(const TPinnedSeparators &) = delete;

private:
    TFormatSettings saved_;
};
