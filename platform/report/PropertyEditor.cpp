/*
 * Implements the plain property editor and the property access it rests on. ReadProperties runs an
 * object's DefineProperties against a filer that only collects names and current texts.
 * WriteProperty runs it against a map filer that holds the one new value. GetValue and
 * InspectedProperties build on the collected list, and SetValue writes the same text into each
 * selected component.
 */
#include "platform/report/PropertyEditor.h"

#include "platform/report/MapFiler.h"
#include "platform/report/ReportRegistry.h"

TrpxPropertyEditor::TrpxPropertyEditor(std::vector<TrpxComponent *> AComponents, const QString &APropName)
    : FComponents(std::move(AComponents)), FPropName(APropName)
{
}

QString TrpxPropertyEditor::GetValue() const
{
    // No component gives an empty value, and so does a name the first component does not define.
    if (FComponents.empty())
        return QString();
    for (const auto &[name, text] : rpx::ReadProperties(*FComponents.front()))
        if (name.compare(FPropName, Qt::CaseInsensitive) == 0)
            return text;
    return QString();
}

void TrpxPropertyEditor::SetValue(const QString &AValue)
{
    // An error raised for one component ends the loop, and the components after it stay unchanged.
    for (TrpxComponent *c : FComponents)
        rpx::WriteProperty(*c, FPropName, AValue);
}

namespace {

// Collects the text properties an object defines; its binary values are not made.
class TTextCollector : public TrpxPropFiler {
public:
    bool Reading() const override { return false; }
    bool Listing() const override { return true; }
    void Text(const QString &AName, const std::function<QString()> &AGet,
              const std::function<void(const QString &)> &) override
    {
        // The first definition of a name wins, compared without regard to case; a repeat is
        // dropped.
        for (const auto &[name, text] : List)
            if (name.compare(AName, Qt::CaseInsensitive) == 0)
                return;
        List.append({AName, AGet()});
    }
    void Binary(const QString &, const std::function<QByteArray()> &,
                const std::function<void(const QByteArray &)> &) override
    {
    }

    QList<std::pair<QString, QString>> List;
};

} // namespace

namespace rpx {

QList<std::pair<QString, QString>> ReadProperties(const TrpxComponent &AObject)
{
    TTextCollector out;
    // The collector calls only getters, never a setter.
    const_cast<TrpxComponent &>(AObject).DefineProperties(out);
    return out.List;
}

void WriteProperty(TrpxComponent &AObject, const QString &AName, const QString &AText)
{
    // Taken, the text must come back from the file as it was typed.
    if (const QString fault = rpxCharacterFault(AName, AText, false); !fault.isEmpty())
        throw ERpxError(fault);
    // Reading a map that holds only this property leaves every other one as it is.
    TrpxMapFiler::TextMap texts{{AName.toLower(), AText}};
    TrpxMapFiler::BinaryMap binaries;
    TrpxMapFiler in(true, texts, binaries, true);
    AObject.DefineProperties(in);
}

QStringList InspectedProperties(const TrpxComponent &AObject)
{
    const QString cls = AObject.ClassName();
    QStringList names;
    for (const auto &[name, text] : ReadProperties(AObject))
        if (!IsPropertyHidden(cls, name))
            names << name;
    // Names the class's registry entry knows but the object does not store are added after the
    // stored ones, with no repeats regardless of case.
    if (const TrpxObjectInfo *info = FindObjectClass(cls))
        for (const auto &[name, type] : info->PropertyTypes)
            if (!names.contains(name, Qt::CaseInsensitive) && !IsPropertyHidden(cls, name))
                names << name;
    return names;
}

} // namespace rpx
