/*
 * Helpers the script tests share. Show renders a Variant as its type name and text.
 * CompileAndCallCalc compiles a TScript and runs its Calc routine once. RegisterFakeModel
 * registers an enum and three classes on the given script, and their accessors reach plain C++
 * structs only through the void* self each one receives. A test must therefore hand the script
 * objects of the matching struct: FakeMeasure behind TMeasure, FakeMeasures behind TMeasures, and
 * FakeCustom behind TtvxCustomObject.
 */
#pragma once

// What the script tests share: a value shown with its type, and a tiny
// model of a slice's script objects (the region enumeration, measures by
// name and index through a default property, a two- and a four-index
// property, a method taking an array, and a custom object with a writable
// value).
#include "platform/script/Script.h"

#include <string>
#include <vector>

// "<type name> <text>", e.g. "Integer 7".
inline QString Show(const Variant &v)
{
    return VarTypeName(v.VarType()) + QLatin1Char(' ') + VarToStr(v);
}

// Compiles the script and calls Calc(Result) once: the result shown with its
// type, or the compile or run-time error with its position.
inline std::string CompileAndCallCalc(TScript &s)
{
    // A failed compile returns here before Call, so a script that does not compile never reports a
    // run-time error as well.
    if (!s.Compile())
        return QStringLiteral("compile error %1 at %2:%3").arg(s.ErrorMessage()).arg(s.ErrorLine()).arg(s.ErrorColumn()).toStdString();
    // One slot for Calc's single Result argument; the text shown afterwards is read back from
    // args[0], after Call has run.
    std::vector<Variant> args(1);
    try {
        s.Call(QStringLiteral("Calc"), args);
    } catch (const EScriptError &e) {
        // Only EScriptError is turned into text; any other exception thrown by Call propagates out
        // of the helper.
        return QStringLiteral("run-time error %1 at %2:%3").arg(e.Message).arg(e.Line).arg(e.Column).toStdString();
    }
    return Show(args[0]).toStdString();
}

// The measures: a name -> value table.
struct FakeMeasure {
    QString Name;
    Variant Value;
};
struct FakeMeasures {
    std::vector<FakeMeasure> Items;
    // The match ignores case and returns the first item in order, so with duplicate names the
    // earlier one wins; no match gives nullptr.
    FakeMeasure *Find(const QString &name)
    {
        for (FakeMeasure &m : Items)
            if (m.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &m;
        return nullptr;
    }
};
struct FakeCustom {
    Variant Value;
};

inline void RegisterFakeModel(TScript &s)
{
    s.AddEnum(QStringLiteral("TtvxRegionOfField"),
              {"rf_Page", "rf_CapXAx", "rf_CapYAx", "rf_CapFacts", "rf_None"});
    TScriptClass *measure = s.AddClass(QStringLiteral("TMeasure"));
    // Readable and writable: the setter stores the assigned variant as it comes, with no
    // conversion.
    measure->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"),
                         [](void *self, auto, TScriptValue &r) { r.SetVariant(static_cast<FakeMeasure *>(self)->Value); },
                         [](void *self, auto, const TScriptValue &v) { static_cast<FakeMeasure *>(self)->Value = v.V; });
    // Only a getter is given, so the name can be read from a script but not assigned.
    measure->AddProperty(QStringLiteral("FieldName"), QStringLiteral("String"),
                         [](void *self, auto, TScriptValue &r) { r.SetVariant(static_cast<FakeMeasure *>(self)->Name); });
    measure->AddIndexedProperty(QStringLiteral("ColRowOffsetValue"), {"Integer", "Integer"}, QStringLiteral("Variant"),
                                [](void *, std::span<const TScriptValue> i, TScriptValue &r) {
                                    // Gives the first index times ten plus the second, e.g. (3, 4)
                                    // gives 34. Self is ignored, so every measure answers the
                                    // same.
                                    r.SetVariant(i[0].V * Variant(10) + i[1].V);
                                });
    measure->AddIndexedProperty(QStringLiteral("ColRowOffsetValueWLevel"), {"Integer", "Integer", "Integer", "Integer"},
                                QStringLiteral("Variant"), [](void *, std::span<const TScriptValue> i, TScriptValue &r) {
                                    // The sum of the four indexes, e.g. (1, 2, 3, 4) gives 10,
                                    // whatever the measure.
                                    r.SetVariant(i[0].V + i[1].V + i[2].V + i[3].V);
                                });
    measure->AddMethod(QStringLiteral("function GetValueWithColDimValues(ADimValues: Variant): Variant"),
                       [](void *, std::span<const TScriptValue> a, TScriptValue &r) {
                           // The element count of an array argument, e.g. 3 for a three-element
                           // array; anything that is not an array gives 0.
                           r.SetVariant(Variant(int(a[0].IsArray() ? a[0].Arr->size() : 0)));
                       });
    // Captured by the TMeasures accessors below so the objects they return are typed as TMeasure.
    const TScriptClass *measureClass = measure;
    TScriptClass *measures = s.AddClass(QStringLiteral("TMeasures"));
    // As the default property, Measures['X'] resolves here. An unknown name yields a TMeasure
    // object wrapping nullptr rather than failing.
    measures->AddDefaultProperty(QStringLiteral("ItemByName"), {"String"}, QStringLiteral("TMeasure"),
                                 [measureClass](void *self, std::span<const TScriptValue> i, TScriptValue &r) {
                                     r = TScriptValue::Object(static_cast<FakeMeasures *>(self)->Find(VarToStr(i[0].V)),
                                                              measureClass);
                                 });
    measures->AddIndexedProperty(QStringLiteral("Items"), {"Integer"}, QStringLiteral("TMeasure"),
                                 [measureClass](void *self, std::span<const TScriptValue> i, TScriptValue &r) {
                                     auto *ms = static_cast<FakeMeasures *>(self);
                                     int n = i[0].V.AsInteger();
                                     // An index outside the list, e.g. 2 or -1 with two items,
                                     // wraps nullptr instead of reading past the vector.
                                     r = TScriptValue::Object(n >= 0 && n < int(ms->Items.size()) ? &ms->Items[n] : nullptr,
                                                              measureClass);
                                 });
    measures->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), [](void *self, auto, TScriptValue &r) {
        r.SetVariant(Variant(int(static_cast<FakeMeasures *>(self)->Items.size())));
    });
    // Does nothing; it exists only so scripts that call it compile and run.
    measures->AddMethod(QStringLiteral("procedure PrepareDetailInfo"), [](void *, auto, TScriptValue &) {});
    TScriptClass *custom = s.AddClass(QStringLiteral("TtvxCustomObject"));
    // Declared as Pointer to the script, but held and returned as a Variant.
    custom->AddProperty(QStringLiteral("Value"), QStringLiteral("Pointer"),
                        [](void *self, auto, TScriptValue &r) { r.SetVariant(static_cast<FakeCustom *>(self)->Value); },
                        [](void *self, auto, const TScriptValue &v) { static_cast<FakeCustom *>(self)->Value = v.V; });
}
