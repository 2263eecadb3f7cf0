#pragma once

#include "platform/script/ScriptValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// Host callbacks. `self` is the object the script holds (never null: the
// runtime raises before calling with nil). Index and argument values come in
// the order written in the script. They may raise Exception-family errors,
// which scripts can catch.
using TScriptGetter = std::function<void(void *self, std::span<const TScriptValue> index,
                                         TScriptValue &result)>;
using TScriptSetter = std::function<void(void *self, std::span<const TScriptValue> index,
                                         const TScriptValue &value)>;
using TScriptMethod = std::function<void(void *self, std::span<const TScriptValue> args,
                                         TScriptValue &result)>;

// One property or method of a host class.
struct TScriptMember {
    enum Kind { Property, Method };
    Kind MemberKind = Property;
    QString Name;
    QString TypeName;            // property type or method result ("" for a procedure)
    QStringList IndexTypes;      // property: one type per index (0 .. 4); method: parameter types
    bool IsDefault = false;      // the default indexed property (obj[...])
    QString Declaration;         // as shown in the formula editor's class tree
    TScriptGetter Get;
    TScriptSetter Set;           // empty: read-only
    TScriptMethod Call;
    int ArgCount() const { return int(IndexTypes.size()); }
};

// A host class made visible to scripts: properties (plain or indexed with 1
// to 4 indexes, one of them default), methods and its ancestor. Members are
// found without regard to case; a member not found here is looked up in the
// ancestor. Create them through TScript::AddClass.
class TScriptClass {
public:
    TScriptClass(const QString &name, const TScriptClass *ancestor);

    const QString &Name() const { return FName; }
    const TScriptClass *Ancestor() const { return FAncestor; }

    // A plain property.
    TScriptClass &AddProperty(const QString &name, const QString &type, TScriptGetter get,
                              TScriptSetter set = {});
    // An indexed property: indexTypes has one entry per index (1 to 4).
    TScriptClass &AddIndexedProperty(const QString &name, const QStringList &indexTypes,
                                     const QString &type, TScriptGetter get,
                                     TScriptSetter set = {}, bool isDefault = false);
    TScriptClass &AddDefaultProperty(const QString &name, const QStringList &indexTypes,
                                     const QString &type, TScriptGetter get,
                                     TScriptSetter set = {})
    {
        return AddIndexedProperty(name, indexTypes, type, std::move(get), std::move(set), true);
    }
    // A method from its Pascal declaration, e.g.
    // "function GetValueWithRowDimValues(ADimValues: Variant): Variant".
    TScriptClass &AddMethod(const QString &declaration, TScriptMethod call);

    // By name (folded), here or in an ancestor; null when absent.
    const TScriptMember *FindMember(const QString &lowerName) const;
    const TScriptMember *DefaultProperty() const;
    const std::vector<std::unique_ptr<TScriptMember>> &Members() const { return FMembers; }
    // True when this class is cls or descends from it.
    bool InheritsFrom(const TScriptClass *cls) const;

private:
    TScriptMember &Add(std::unique_ptr<TScriptMember> m);

    QString FName;
    const TScriptClass *FAncestor;
    std::vector<std::unique_ptr<TScriptMember>> FMembers;
    QHash<QString, const TScriptMember *> FByName;   // folded name -> member
    const TScriptMember *FDefault = nullptr;          // own default property
};
