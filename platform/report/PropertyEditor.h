#pragma once
// The designer's property editors: one edits a property of one or several selected
// components as text. The plain editor reads and writes the stored property through
// the object's DefineProperties; a property that links to another component has an
// editor registered for the class it links to (ReportRegistry.h), which offers a
// list of values.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TrpxComponent;

// What the designer's inspector offers for a property, or-ed.
enum TrpxPropertyAttribute : quint8 { paValueList = 1, paMultiSelect = 2 };

class TrpxPropertyEditor {
public:
    TrpxPropertyEditor(std::vector<TrpxComponent *> AComponents, const QString &APropName);
    virtual ~TrpxPropertyEditor() = default;

    virtual int GetAttributes() const { return 0; }
    // The value of the first component, as text.
    virtual QString GetValue() const;
    // The values a value list offers.
    virtual void GetValues(QStringList &AValues) const { AValues.clear(); }
    // Sets the value in every component; raises ERpxError for a value that does not fit.
    virtual void SetValue(const QString &AValue);

    QString PropName() const { return FPropName; }
    int PropCount() const { return int(FComponents.size()); }
    TrpxComponent *Component(int AIndex) const { return FComponents[size_t(AIndex)]; }

private:
    std::vector<TrpxComponent *> FComponents;
    QString FPropName;
};

namespace rpx {

// The stored text properties of an object, (name, text) in the order it defines them.
QList<std::pair<QString, QString>> ReadProperties(const TrpxComponent &AObject);
// Sets one stored text property as the designer does (an editing filer); raises ERpxError
// for a value that does not parse or that a report file cannot hold (rpxCharacterFault).
void WriteProperty(TrpxComponent &AObject, const QString &AName, const QString &AText);
// What the designer's inspector lists for an object: its stored properties that are not
// hidden, then the linking properties it does not store under their own name.
QStringList InspectedProperties(const TrpxComponent &AObject);

} // namespace rpx
