#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>
#include <vector>

// A named format given by application code: a plain function of the value and
// the decimal separator to use.
using TtvxFormatData = QString (*)(const Variant &AValue, const QString &ADecSeparator);

class TtvxCustomFormat : public TObject {
public:
    TtvxCustomFormat(const QString &AName, const QString &ACaption, const QString &ADecSeparator,
                     TtvxFormatData AFormatData);

    const QString &Name() const { return FName; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    const QString &DecSeparator() const { return FDecSeparator; }
    void SetDecSeparator(const QString &Value) { FDecSeparator = Value; }
    // Formats with the separator given here, not the entry's own.
    QString FormatData(const Variant &AValue, const QString &ADecSeparator) const;

private:
    friend class TtvxCustomFormats;
    QString FName;
    QString FCaption;
    TtvxFormatData FFormatData;
    QString FDecSeparator;
};

// The process-wide registry of custom formats; the program itself registers none.
class TtvxCustomFormats : public TObject {
public:
    // A known name keeps its entry and index and takes the new function, caption and separator.
    int AddFormat(const QString &AName, const QString &ACaption, const QString &ADecSeparator,
                  TtvxFormatData AFormatData);
    int FindFormat(const QString &AName) const; // exact name, letter case included; -1 when none
    TtvxCustomFormat *GetFormat(int AIndex) const;
    int Count() const { return int(FList.size()); }

private:
    std::vector<std::unique_ptr<TtvxCustomFormat>> FList;
};

TtvxCustomFormats *GetCustomFormats();
