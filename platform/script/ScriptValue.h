#pragma once

#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TScriptClass;
class TScriptValue;

// The items of an array value, with how deeply arrays nest inside it (1: no
// array among the items). Nesting is bounded so that no array is too deep to
// free or to walk.
struct TScriptArray : std::vector<TScriptValue> {
    using std::vector<TScriptValue>::vector;
    int Depth = 1;
    static constexpr int MaxDepth = 100;
};

// One value as scripts see it: a platform Variant (so that scripts compute
// exactly as cells do), a reference to a host object, or an array made by
// [a, b] or VarArrayOf. Plain values never touch the heap beyond what the
// Variant itself needs.
class TScriptValue {
public:
    enum Kind : quint8 { kVariant, kObject, kArray };

    TScriptValue() noexcept = default;
    TScriptValue(const Variant &v) : V(v) {}
    TScriptValue(Variant &&v) noexcept : V(std::move(v)) {}

    // A host object of a registered class; a null object is nil.
    static TScriptValue Object(void *object, const TScriptClass *cls)
    {
        TScriptValue r;
        r.K = kObject;
        r.Obj = object;
        r.Cls = cls;
        return r;
    }
    static TScriptValue Nil() { return Object(nullptr, nullptr); }
    // Raises EScriptError when arrays would nest deeper than TScriptArray::MaxDepth.
    static TScriptValue Array(std::vector<TScriptValue> items);

    bool IsVariant() const { return K == kVariant; }
    bool IsObject() const { return K == kObject; }
    bool IsNil() const { return K == kObject && !Obj; }
    bool IsArray() const { return K == kArray; }

    // Variant-kind values only; objects and arrays give Unassigned.
    const Variant &AsVariant() const { return V; }

    void SetVariant(const Variant &v)
    {
        V = v;
        if (K != kVariant)
            ResetKind();
    }
    void SetVariant(Variant &&v)
    {
        V = std::move(v);
        if (K != kVariant)
            ResetKind();
    }

    Variant V;                                         // the value when K is kVariant
    void *Obj = nullptr;                               // kObject: the host object (null: nil)
    const TScriptClass *Cls = nullptr;                 // kObject: its class (null for nil)
    std::shared_ptr<TScriptArray> Arr;                 // kArray: the items, shared until written
    Kind K = kVariant;

private:
    void ResetKind()
    {
        K = kVariant;
        Obj = nullptr;
        Cls = nullptr;
        Arr.reset();
    }
};
