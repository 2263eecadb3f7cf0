#pragma once
// How report objects store their properties: each class names its properties
// once, in DefineProperties, and the same code serves writing and reading. A
// property travels as text (an XML attribute of the report file); binary
// values travel as bytes (base64 in the file).

#include "platform/report/ReportTypes.h"

#include "platform/graphics/Font.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The heights a report font takes (negative: the character height, in pixels).
constexpr TrpxRange rpxFontHeights{-500, 500};

class TrpxPropFiler {
public:
    virtual ~TrpxPropFiler() = default;

    // True while a report file is read: the setters run, the getters do not.
    virtual bool Reading() const = 0;
    // True when the value is set in the designer (the object inspector) rather than read
    // with the rest of a report: a property whose effect waits for the whole report
    // (a cube that loads) takes effect at once.
    virtual bool Editing() const { return false; }
    // True when the properties are listed for the designer's inspector rather than written
    // to a file: what a file leaves out while it holds its default is listed too.
    virtual bool Listing() const { return false; }
    // The one primitive: a property by name, as text.
    virtual void Text(const QString &AName, const std::function<QString()> &AGet,
                      const std::function<void(const QString &)> &ASet) = 0;
    // A named binary value (stored values such as a layout or a picture).
    virtual void Binary(const QString &AName, const std::function<QByteArray()> &AGet,
                        const std::function<void(const QByteArray &)> &ASet) = 0;

    // Typed helpers over Text; a value that does not parse raises ERpxError.
    void Prop(const QString &AName, QString &AValue);
    void Prop(const QString &AName, double &AValue);
    void Prop(const QString &AName, int &AValue);
    void Prop(const QString &AName, bool &AValue);
    void Color(const QString &AName, TColor &AValue);
    // A frame's parts, each checked against its range before it is stored.
    void Frame(const QString &APrefix, TrpxFrame &AValue);
    // A font's parts; a height outside rpxFontHeights is refused before it is stored.
    void Font(const QString &APrefix, TFont &AValue);
    // An enumeration stored by ordinal, refused outside 0 .. AMax before it is stored.
    template <class E>
    void Enum(const QString &AName, E &AValue, int AMax)
    {
        Integer(AName, [&] { return int(AValue); }, [&](int v) {
            TrpxRange{0, double(AMax)}.Check(AName, v);
            AValue = E(v);
        });
    }
    // Through a getter and a setter, for properties whose writer has effects.
    void Double(const QString &AName, const std::function<double()> &AGet, const std::function<void(double)> &ASet);
    void Integer(const QString &AName, const std::function<int()> &AGet, const std::function<void(int)> &ASet);
    void Boolean(const QString &AName, const std::function<bool()> &AGet, const std::function<void(bool)> &ASet);

    // Text forms shared with other report values: "." as decimal separator, up to 15 digits.
    static QString FloatText(double AValue);
    static double ParseFloat(const QString &AName, const QString &AText);
    static int ParseInt(const QString &AName, const QString &AText);
    static bool ParseBool(const QString &AName, const QString &AText);
    static TColor ParseColor(const QString &AName, const QString &AText);
};
