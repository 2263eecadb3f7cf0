#pragma once

#include "platform/script/ScriptValue.h"

#include <QString>

#include <span>
#include <vector>

// A built-in function. args has as many values as the script passed (between
// MinArgs and MaxArgs); the function writes its value into result.
using TScriptFunction = void (*)(std::span<TScriptValue> args, TScriptValue &result);

struct TScriptFunctionInfo {
    const char *Name;
    const char *Category;      // key of the category text ("ctConv", ...)
    const char *Declaration;   // "function IntToStr(i: Integer): String"
    const char *Description;   // what it does, shown by the formula editor
    int MinArgs;
    int MaxArgs;
    TScriptFunction Fn;
    unsigned RefMask;          // bit i: argument i is a var parameter (written back)
};

// The most arguments a library function takes.
inline constexpr int MaxScriptFunctionArgs = 8;

// The library every script sees after its own names, in the order the
// formula editor lists it. Sandboxed on purpose: nothing here touches files,
// processes, the network or the user interface (a formula runs once per
// cell, so it may not stop to ask), and nothing runs without the step and
// memory budgets of the script that calls it.
const std::vector<const TScriptFunctionInfo *> &ScriptFunctions();
const TScriptFunctionInfo *FindScriptFunction(const QString &lowerName);
// Constants of the library: rfReplaceAll and rfIgnoreCase for StringReplace,
// the type codes of VarType (varInteger, varOleStr, ...).
bool FindScriptLibraryConstant(const QString &lowerName, Variant &value);

// The engine's own texts: category captions ("ctConv" -> "Conversión") and
// function descriptions ("dIntToStr" -> ...). Unknown keys come back as given.
QString ScriptEngineText(const QString &key);

// One item of the library description the formula editor shows. The tree
// mirrors an XML document: the root holds an item "Functions" (categories
// whose Text is a ScriptEngineText key; under them functions whose Text is
// the declaration and whose Description is a ScriptEngineText key) and an
// item "Classes" (one item per class, Text "TName = class(TAncestor)", with
// one item per member whose Text is its declaration: "property ...",
// "function ...", "procedure ...").
struct TScriptDescItem {
    QString Name;          // element name: "Functions", "Category", "Function", "Classes", ...
    QString Text;          // the "text" attribute
    QString Description;   // the "description" attribute
    std::vector<TScriptDescItem> Items;

    const TScriptDescItem *Find(const QString &name) const
    {
        for (const TScriptDescItem &i : Items)
            if (i.Name == name)
                return &i;
        return nullptr;
    }
};

// The "Functions" item of the description: the library by category.
TScriptDescItem ScriptFunctionsDescription();
