/*
 * Wraps two script objects behind the slice's interpreter interface: one for the owner's own
 * script and one for a common script that the own script takes as its parent. Compile compares
 * change counters, languages and whether a common script exists against the last successful
 * compile, and rebuilds only when something differs. The owner's InitInterpreter and then
 * OnInitVariables run between loading the text and compiling the own script. Procedures are looked
 * up by name and called with a small fixed argument array whose first slot returns the result.
 */
#include "slice/tvxInterpreter.h"

#include "slice/tvxScriptModel.h"
#include "slice/tvxScriptTemplates.h"

#include "platform/script/Script.h"

#include <array>

namespace {

QStringList LinesOf(const TStrings &AList)
{
    QStringList lines;
    lines.reserve(AList.Count());
    for (int i = 0; i < AList.Count(); ++i)
        lines << AList.Strings(i);
    return lines;
}

QString LanguageOrDefault(const QString &ALanguage)
{
    // An empty language name means the engine default, so empty and default compare as equal.
    return ALanguage.isEmpty() ? TScript::DefaultLanguage() : ALanguage;
}

} // namespace

// --- construction ---

void RegisterScriptClasses(TScript &AScript)
{
    AddScriptModelClasses(AScript);
}

TtvxFSInterpreter::TtvxFSInterpreter(TComponent *AOwner)
    : FOwner(AOwner), FCommonInterpreter(std::make_unique<TScript>()), FInterpreter(std::make_unique<TScript>()),
      FScript(std::make_unique<TtvxScriptStringList>())
{
    RegisterScriptClasses(*FCommonInterpreter);
    // Only the own script gets a language here; the common one takes the owner's language at each
    // compile.
    FInterpreter->SetLanguage(TScript::DefaultLanguage());
    RegisterScriptClasses(*FInterpreter);
    // The text starts as an empty program in the interpreter's language.
    MakeEmptyScript(*FScript, FInterpreter->Language());
}

TtvxFSInterpreter::~TtvxFSInterpreter()
{
    // The own script refers to the common one as its parent.
    FInterpreter.reset();
}

ItvInterpreterPtr CreateInterpreter(TComponent *AOwner)
{
    return std::make_shared<TtvxFSInterpreter>(AOwner);
}

// --- the interface ---

QString TtvxFSInterpreter::GetErrorMsg() const
{
    const QString own = FInterpreter->ErrorMessage();
    // The own script's message takes precedence. FError is shown only when the own script reports
    // none, and the position then comes from the common script object.
    const QString message = own.isEmpty() ? FError : own;
    if (message.isEmpty())
        return {};
    const int line = own.isEmpty() ? FCommonInterpreter->ErrorLine() : FInterpreter->ErrorLine();
    const int column = own.isEmpty() ? FCommonInterpreter->ErrorColumn() : FInterpreter->ErrorColumn();
    // A line of 0 or less gives the message without a position.
    if (line <= 0)
        return message;
    return QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
}

void TtvxFSInterpreter::AddVariable(const QString &Name, const QString &Typ, const Variant &Value)
{
    if (const TScriptClass *cls = FInterpreter->FindClass(Typ)) {
        // For a registered class, the Variant carries the object's address as an integer; a null
        // or empty value gives a nil object.
        void *object = Value.IsNullOrEmpty() ? nullptr : reinterpret_cast<void *>(qintptr(Value.AsInt64()));
        FInterpreter->AddVariable(Name, Typ, TScriptValue::Object(object, cls));
        return;
    }
    FInterpreter->AddVariable(Name, Typ, TScriptValue(Value));
}

void TtvxFSInterpreter::CallFunction(const void *AFunction, std::span<const Variant> AParams, Variant &AResult)
{
    if (!AFunction) {
        AResult.Clear();
        return;
    }
    // Handlers take at most (Result, Final): keep the arguments on the stack.
    std::array<Variant, 4> args;
    std::array<Variant *, 4> ptrs{&args[0], &args[1], &args[2], &args[3]};
    // Parameters beyond the fourth are dropped.
    const size_t n = std::min(AParams.size(), args.size());
    for (size_t i = 0; i < n; ++i)
        args[i] = AParams[i];
    // At least one slot is passed, so a call without parameters still has the Result slot that is
    // read back from args[0].
    FInterpreter->Call(static_cast<const TScriptProcedure *>(AFunction), std::span<Variant *const>(ptrs.data(), n ? n : 1));
    AResult = std::move(args[0]);
}

bool TtvxFSInterpreter::Compile()
{
    auto *owner = dynamic_cast<TtvxComponent *>(FOwner);
    if (!owner) {
        FError = QStringLiteral("The script has no owner to compile for");
        return false;
    }
    TtvxComponent *commonOwner = owner;
    // The fallback owner is asked only when the owner has no common script and a provider is set.
    if (!owner->GetCommonScript() && CommonScriptOwner)
        if (TtvxComponent *other = CommonScriptOwner())
            commonOwner = other;
    TStrings *common = commonOwner->GetCommonScript();
    const QString commonLanguage = LanguageOrDefault(commonOwner->GetCommonScriptLanguage());
    // Change counters, not clock ticks: two edits within one millisecond still differ.
    if (FCompiled && !FScript->IsChanged() && FScript->ChangedTick() == FScriptChangedTick &&
        FInterpreter->Compiled() && FHadCommonScript == (common != nullptr) &&
        (!common || (commonOwner->GetCommonScriptChangedTick() == FCommonScriptChangedTick &&
                     commonLanguage == FCommonLanguage && FCommonInterpreter->Compiled())))
        return true;

    // This is cleared before any work, so a failed compile leaves GetCompiled false and the next
    // call tries again.
    FCompiled = false;
    FError.clear();
    const QString language = FInterpreter->Language();
    FInterpreter->Clear();
    FInterpreter->SetLines(LinesOf(*FScript));
    bool ok = true;
    FHadCommonScript = common != nullptr;
    if (common) {
        FCommonInterpreter->SetLanguage(commonLanguage);
        FCommonInterpreter->SetLines(LinesOf(*common));
        FCommonScriptChangedTick = commonOwner->GetCommonScriptChangedTick();
        FCommonLanguage = commonLanguage;
        // The own script is given the common script as its parent before either one compiles.
        FInterpreter->SetParent(FCommonInterpreter.get());
        ok = FCommonInterpreter->Compile();
        if (!ok)
            FError = QStringLiteral("Common script: %1").arg(FCommonInterpreter->ErrorMessage());
    } else {
        // The library every script sees stands in for a global unit.
        FInterpreter->SetParent(nullptr);
        FCommonScriptChangedTick = 0;
        FCommonLanguage.clear();
    }
    Q_ASSERT(FInterpreter->Language() == language);
    if (ok) {
        owner->InitInterpreter();
        if (OnInitVariables)
            OnInitVariables(this);
        // The own script compiles only if the common one did; otherwise FError holds the common
        // script's message.
        ok = FInterpreter->Compile();
    }
    if (ok) {
        FCompiled = true;
        // The change flag and counter are recorded only after success, so the next call with no
        // edits returns early.
        FScript->SetIsChanged(false);
        FScriptChangedTick = FScript->ChangedTick();
    }
    return ok;
}

const void *TtvxFSInterpreter::GetFunctionPointer(const QString &AFunctionName) const
{
    return FInterpreter->FindProcedure(AFunctionName);
}

void TtvxFSInterpreter::SetScript(const TStrings *AScript)
{
    FScript->BeginUpdate();
    FScript->Clear();
    if (AScript)
        for (int i = 0; i < AScript->Count(); ++i)
            FScript->Add(AScript->Strings(i));
    FScript->EndUpdate();
}

QString TtvxFSInterpreter::GetScriptLanguage() const
{
    return FInterpreter->Language();
}

void TtvxFSInterpreter::SetScriptLanguage(const QString &Value)
{
    const QString language = LanguageOrDefault(Value);
    // Setting the language already in use does not force a recompile.
    if (language == FInterpreter->Language())
        return;
    FInterpreter->SetLanguage(language);
    FCompiled = false;
}

void TtvxFSInterpreter::Clear()
{
    FScript->Clear();
    FCompiled = false;
}

// --- extras ---

void TtvxFSInterpreter::EnumFunctions(TStrings &AList) const
{
    if (!FCompiled)
        return;
    // Only parameterless functions returning Variant are listed, and an uncompiled script lists
    // nothing.
    for (const TScriptProcedure *p : FInterpreter->Procedures())
        if (p->IsFunction && p->Params.empty() && p->ResultType.compare(QStringLiteral("Variant"), Qt::CaseInsensitive) == 0)
            AList.Add(p->Name);
}

bool TtvxFSInterpreter::ScriptChanged() const
{
    return FScript->IsChanged();
}
