/*
 * Ties a language name and text to a compiled program and runs its procedures under step, memory
 * and text-length limits. Changing the language, text, parent or the set of variable names calls
 * DropCompiled, which clears the compiled state and gives the script a new Serial. Compile
 * requires every ancestor to be compiled, parses with the front-end chosen by language, hands the
 * tree to TScriptCompiler and records each ancestor's Serial. CallWith refuses to run if a
 * recorded ancestor was recompiled or changed since; otherwise it binds arguments into a frame,
 * runs it, writes parameters back and returns the result slot. Classes are looked up along the
 * parent chain by lowered name.
 */
#include "platform/script/Script.h"

#include "platform/script/BasicParser.h"
#include "platform/script/CLikeParser.h"
#include "platform/script/PascalParser.h"
#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptImpl.h"
#include "platform/script/ScriptLexer.h"

#include <array>
#include <atomic>
#include <new>

// A counter shared by all scripts. Each DropCompiled takes the next value, so a Serial identifies
// one compiled state among all scripts.
static std::atomic<quint64> gSerial{0};

const TScriptClass *ScriptObjectClass()
{
    // The root classes: TObject has no ancestor and TPersistent derives from it. Each is a
    // function-local static created once, on first use.
    static const TScriptClass cls(QStringLiteral("TObject"), nullptr);
    return &cls;
}

const TScriptClass *ScriptPersistentClass()
{
    static const TScriptClass cls(QStringLiteral("TPersistent"), ScriptObjectClass());
    return &cls;
}

void TScriptImpl::DropCompiled()
{
    // This clears only what Compile produced. Registered classes, enums, constants, host
    // variables, text and language are kept.
    Compiled = false;
    // A fresh serial makes every child script that recorded the old one refuse to run until it is
    // compiled again.
    Serial = ++gSerial;
    ParentSerials.clear();
    Kept.clear();
    ProcByName.clear();
    Procs.clear();
    GlobalByName.clear();
    ScriptConsts.clear();
    Globals.reset();
    GlobalCount = 0;
    MainProc.reset();
    AllocatedSinceCheck = 0;
}

std::vector<const TScriptValue *> TScriptImpl::HeldValues() const
{
    std::vector<const TScriptValue *> values;
    // Gathers the compiled globals and host variables of this script and of each ancestor, for
    // HeldBytes to weigh.
    for (const TScriptImpl *s = this; s; s = s->Parent ? s->Parent->d.get() : nullptr) {
        for (int i = 0; i < s->GlobalCount; ++i)
            values.push_back(&s->Globals[i]);
        for (const auto &v : s->Vars)
            values.push_back(&v->Value);
    }
    return values;
}

namespace {

// The syntax tree of a text in one of the four languages.
ScriptAst::Program Parse(const QString &language, const QString &text)
{
    // Language names compare without regard to case. An unknown name throws, and Compile turns
    // that into the error message.
    if (language.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0)
        return TPascalParser(text).Parse();
    if (language.compare(QLatin1String("C++Script"), Qt::CaseInsensitive) == 0)
        return TCLikeParser(text, TCLikeParser::CppScript).Parse();
    if (language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
        return TCLikeParser(text, TCLikeParser::JScript).Parse();
    if (language.compare(QLatin1String("BasicScript"), Qt::CaseInsensitive) == 0)
        return TBasicParser(text).Parse();
    throw EScriptError(QStringLiteral("Unknown script language \"%1\"").arg(language));
}

QString MemoryMessage(const ScriptRt::MemoryExceeded &m, qint64 maxText, qint64 budget)
{
    if (m.Text)
        return QStringLiteral("The script was stopped: a text would be longer than %1 characters").arg(maxText);
    // budget >> 20 shows whole megabytes; for example, 67108864 bytes gives 64.
    return QStringLiteral("The script was stopped after using more than %1 MB of memory").arg(budget >> 20);
}

const QString kOutOfMemory = QStringLiteral("The script was stopped: out of memory");

} // namespace

TScript::TScript() : d(std::make_unique<TScriptImpl>()) {}

TScript::~TScript() = default;

// --- language and text ---

QStringList TScript::Languages()
{
    return {QStringLiteral("PascalScript"), QStringLiteral("C++Script"),
            QStringLiteral("BasicScript"), QStringLiteral("JScript")};
}

QList<int> TScript::LinesNaming(const QString &language, const QString &text, const QString &name)
{
    // Only the lexer is used: C++Script and JScript share the C-like rules, BasicScript has its
    // own, and any other name is read as Pascal.
    const bool cLike = language.compare(QLatin1String("C++Script"), Qt::CaseInsensitive) == 0 ||
                       language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0;
    const bool basic = language.compare(QLatin1String("BasicScript"), Qt::CaseInsensitive) == 0;
    TScriptLexer lexer(text, cLike ? TScriptSyntax::CLike : basic ? TScriptSyntax::Basic : TScriptSyntax::Pascal);
    const QString lower = name.toLower();
    QList<int> lines;
    bool member = false; // the token before was "."
    try {
        // Each line where name occurs as an identifier, ignoring case, is recorded once. A name
        // right after "." is a member and is skipped, so "Obj.Name" does not count. Checking only
        // back() is enough, because tokens arrive in line order.
        for (TScriptToken t = lexer.Next(); t.Kind != TScriptTokenKind::End; t = lexer.Next()) {
            if (t.Kind == TScriptTokenKind::Ident && t.Lower == lower && !member &&
                (lines.isEmpty() || lines.back() != t.Line))
                lines.push_back(t.Line);
            member = t.IsSymbol(".");
        }
    } catch (const EScriptError &) {
        // What follows cannot be read as names.
    }
    return lines;
}

void TScript::SetLanguage(const QString &language)
{
    // An empty language means DefaultLanguage(). Setting the same language again keeps the
    // compiled state, and so does setting the same text.
    QString l = language.isEmpty() ? DefaultLanguage() : language;
    if (l == d->Language)
        return;
    d->Language = l;
    d->DropCompiled();
}

QString TScript::Language() const
{
    return d->Language;
}

void TScript::SetText(const QString &text)
{
    if (text == d->Text)
        return;
    d->Text = text;
    d->DropCompiled();
}

QString TScript::Text() const
{
    return d->Text;
}

void TScript::SetLines(const QStringList &lines)
{
    SetText(lines.join(QLatin1Char('\n')));
}

QStringList TScript::Lines() const
{
    // Empty text gives no lines rather than one empty line. "\r\n" is normalised first, so
    // "a\r\nb" gives "a" and "b".
    if (d->Text.isEmpty())
        return {};
    QString t = d->Text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

void TScript::SetParent(TScript *parent)
{
    // Walks up from the proposed parent; meeting this script there would close a cycle. For
    // example, after making A the parent of B, making B the parent of A throws. A null parent
    // skips the walk.
    for (TScript *p = parent; p; p = p->d->Parent)
        if (p == this)
            throw EScriptError(QStringLiteral("A script cannot be its own parent"));
    if (parent == d->Parent)
        return;
    d->Parent = parent;
    d->DropCompiled();
}

TScript *TScript::Parent() const
{
    return d->Parent;
}

// --- host registration ---

TScriptClass *TScript::AddClass(const QString &name, const QString &ancestor)
{
    const TScriptClass *base = nullptr;
    // The ancestor must be known here, in a parent script, or be TObject or TPersistent. An empty
    // ancestor gives a class with no base.
    if (!ancestor.isEmpty()) {
        base = FindClass(ancestor);
        if (!base)
            throw EScriptError(QStringLiteral("Unknown ancestor class '%1' of '%2'").arg(ancestor, name));
    }
    auto cls = std::make_unique<TScriptClass>(name, base);
    TScriptClass *raw = cls.get();
    // A later class with the same lowered name replaces the earlier one in the lookup, while
    // Classes keeps owning both.
    d->ClassByName.insert(name.toLower(), raw);
    d->Classes.push_back(std::move(cls));
    return raw;
}

const TScriptClass *TScript::FindClass(const QString &name) const
{
    QString lower = name.toLower();
    // This script is searched first, then its parents, then the built-in roots, so a registered
    // class named TObject shadows the built-in one.
    for (const TScript *s = this; s; s = s->d->Parent)
        if (TScriptClass *c = s->d->ClassByName.value(lower))
            return c;
    if (lower == QLatin1String("tpersistent"))
        return ScriptPersistentClass();
    if (lower == QLatin1String("tobject"))
        return ScriptObjectClass();
    return nullptr;
}

void TScript::AddEnum(const QString &typeName, const QStringList &names)
{
    d->Enums.push_back({typeName, names});
    // Enum names become constants numbered by position after trimming and lowering; for example,
    // {"Red", " Green"} gives red = 0 and green = 1. An existing constant of the same name is
    // replaced.
    for (int i = 0; i < names.size(); ++i)
        d->Consts.insert(names[i].trimmed().toLower(), Variant(i));
}

void TScript::AddConst(const QString &name, const Variant &value)
{
    d->Consts.insert(name.toLower(), value);
}

// --- variables ---

void TScript::AddVariable(const QString &name, const Variant &value)
{
    AddVariable(name, QStringLiteral("Variant"), TScriptValue(value));
}

void TScript::AddVariable(const QString &name, const QString &typeName, const TScriptValue &value)
{
    QString lower = name.toLower();
    // An existing name is updated in place and keeps the compiled state; only a new name drops it,
    // below.
    if (TScriptImpl::Var *v = d->VarByName.value(lower)) {
        v->TypeName = typeName;
        v->Value = value;
        return;
    }
    auto v = std::make_unique<TScriptImpl::Var>();
    v->Name = name;
    v->TypeName = typeName;
    v->Value = value;
    d->VarByName.insert(lower, v.get());
    d->Vars.push_back(std::move(v));
    // A new name may change what existing code resolved to.
    d->DropCompiled();
}

void TScript::AddObject(const QString &name, const QString &className, void *object)
{
    // The class is looked up along the parent chain; the object is stored as a variable typed with
    // that class name.
    const TScriptClass *cls = FindClass(className);
    if (!cls)
        throw EScriptError(QStringLiteral("Undeclared type: '%1'").arg(className));
    AddVariable(name, className, TScriptValue::Object(object, cls));
}

const TScriptValue *TScript::Variable(const QString &name) const
{
    // Only this script's own host variables are searched, not those of its parents.
    TScriptImpl::Var *v = d->VarByName.value(name.toLower());
    return v ? &v->Value : nullptr;
}

void TScript::Clear()
{
    // Classes, enums and constants stay registered. Text, variables, the compiled state and the
    // error are cleared.
    d->DropCompiled();
    d->Text.clear();
    d->VarByName.clear();
    d->Vars.clear();
    d->SetError(QString(), 0, 0);
}

// --- compiling ---

bool TScript::Compile()
{
    d->DropCompiled();
    d->SetError(QString(), 0, 0);
    // Every ancestor must already be compiled; otherwise the compile fails before any parsing.
    for (TScript *p = d->Parent; p; p = p->d->Parent) {
        if (!p->d->Compiled) {
            d->SetError(QStringLiteral("The parent script is not compiled"), 0, 0);
            return false;
        }
    }
    try {
        ScriptAst::Program program = Parse(d->Language, d->Text);
        TScriptCompiler(*this).Compile(program);
    } catch (const EScriptError &e) {
        // Dropping the compiled state again discards whatever the compiler had filled in before it
        // failed.
        d->DropCompiled();
        d->SetError(e.Message, e.Line, e.Column);
        d->ErrorUndeclared = e.Undeclared;
        return false;
    } catch (const Exception &e) {
        d->DropCompiled();
        d->SetError(e.Message, 0, 0);
        return false;
    } catch (const std::bad_alloc &) {
        d->DropCompiled();
        d->SetError(kOutOfMemory, 0, 0);
        return false;
    }
    // Ancestor serials are recorded only on success, for CallWith to compare on each call.
    for (TScript *p = d->Parent; p; p = p->d->Parent)
        d->ParentSerials.push_back({p, p->d->Serial});
    d->Compiled = true;
    return true;
}

bool TScript::Compiled() const
{
    return d->Compiled;
}

QString TScript::ErrorMessage() const
{
    return d->Error;
}

int TScript::ErrorLine() const
{
    return d->ErrorLine;
}

int TScript::ErrorColumn() const
{
    return d->ErrorColumn;
}

QString TScript::ErrorUndeclared() const
{
    return d->ErrorUndeclared;
}

// --- calling ---

const TScriptProcedure *TScript::FindProcedure(const QString &name) const
{
    // Null until a compile succeeds, even if the name exists in the text.
    if (!d->Compiled)
        return nullptr;
    return d->ProcByName.value(name.toLower());
}

std::vector<const TScriptProcedure *> TScript::Procedures() const
{
    std::vector<const TScriptProcedure *> r;
    // No Compiled check is needed here: after DropCompiled, Procs is empty.
    for (const auto &p : d->Procs)
        r.push_back(p.get());
    return r;
}

namespace {

// How an argument enters a parameter's slot and how a var parameter's value comes back:
// a plain value, or a script value that may be an object.
void BindArgument(TScriptValue &slot, const Variant &arg)
{
    // A Variant argument enters as a plain value, while a TScriptValue argument is assigned whole
    // and keeps any object.
    slot.SetVariant(arg);
}

void BindArgument(TScriptValue &slot, const TScriptValue &arg)
{
    slot = arg;
}

void TakeBack(Variant &arg, TScriptValue &slot)
{
    // Only a plain value comes back into a Variant; a slot holding anything else leaves the
    // argument empty.
    arg = slot.IsVariant() ? std::move(slot.V) : Variant();
}

void TakeBack(TScriptValue &arg, TScriptValue &slot)
{
    arg = std::move(slot);
}

} // namespace

Variant TScript::Call(const TScriptProcedure *proc, std::span<Variant *const> args)
{
    return CallWith(proc, args);
}

Variant TScript::CallWithObjects(const TScriptProcedure *proc, std::span<TScriptValue *const> args)
{
    return CallWith(proc, args);
}

template <class TArg>
Variant TScript::CallWith(const TScriptProcedure *proc, std::span<TArg *const> args)
{
    // A null procedure returns an empty Variant, raises no error and leaves the error state
    // untouched.
    if (!proc)
        return Variant();
    // Each failure is stored as the script's error and also thrown to the caller.
    auto fail = [&](const QString &message, int line, int column) {
        d->SetError(message, line, column);
        throw EScriptError(message, line, column);
    };
    if (!d->Compiled)
        fail(QStringLiteral("The script is not compiled"), 0, 0);
    if (proc->Owner != this)
        fail(QStringLiteral("The procedure '%1' belongs to another script").arg(proc->Name), 0, 0);
    // Each recorded ancestor must still be compiled with the same Serial. Changing its language,
    // text, parent or variable names, or compiling it again, gives it a new one.
    for (const auto &[script, serial] : d->ParentSerials)
        if (!script->d->Compiled || script->d->Serial != serial)
            fail(QStringLiteral("The parent script has changed: compile the script again"), 0, 0);

    ScriptRt::Context ctx;
    ctx.StepsLeft = d->StepBudget;
    ctx.BytesLeft = d->MemoryBudget;
    ctx.MaxText = d->MaxTextLength;
    ScriptRt::Frame frame(*proc);
    // var parameters work on copies that are written back after the run
    std::array<TScriptValue, 6> temps;
    std::vector<TScriptValue> moreTemps;
    if (proc->RefCount > int(temps.size()))
        moreTemps.resize(proc->RefCount);
    TScriptValue *refStore = proc->RefCount > int(temps.size()) ? moreTemps.data() : temps.data();
    for (size_t i = 0; i < proc->Params.size(); ++i) {
        const TScriptProcedure::Param &p = proc->Params[i];
        // Arguments beyond args.size(), and null pointers in args, count as missing, which leaves
        // the slot as the frame made it.
        TArg *arg = i < args.size() ? args[i] : nullptr;
        if (p.ByRef) {
            if (arg)
                BindArgument(refStore[p.Index], *arg);
            // A reference parameter's frame entry points at its cell even without an argument, so
            // the procedure can still write to it.
            frame.Refs[p.Index] = &refStore[p.Index];
        } else if (arg) {
            BindArgument(frame.Slots[p.Index], *arg);
        }
    }
    QString error;
    int line = 0, column = 0;
    try {
        ScriptRt::ActiveContext active(ctx);
        ScriptRt::RunProcedure(ctx, *proc, frame);
    } catch (const ScriptRt::BudgetExceeded &) {
        error = QStringLiteral("The script was stopped after %1 steps (endless loop?)").arg(d->StepBudget);
        line = ctx.ErrLine;
        column = ctx.ErrColumn;
    } catch (const ScriptRt::MemoryExceeded &m) {
        error = MemoryMessage(m, d->MaxTextLength, d->MemoryBudget);
        line = ctx.ErrLine;
        column = ctx.ErrColumn;
    } catch (const EScriptError &e) {
        error = e.Message;
        // For script errors, the runtime's recorded position wins when PosSet is true; otherwise
        // the error's own position is used.
        line = ctx.PosSet ? ctx.ErrLine : e.Line;
        column = ctx.PosSet ? ctx.ErrColumn : e.Column;
    } catch (const Exception &e) {
        error = e.Message;
        line = ctx.ErrLine;
        column = ctx.ErrColumn;
    } catch (const std::bad_alloc &) {
        error = kOutOfMemory;
        line = ctx.ErrLine;
        column = ctx.ErrColumn;
    }
    // What the call made may live on in the globals: weigh them now and then.
    d->AllocatedSinceCheck += std::max<qint64>(0, d->MemoryBudget - ctx.BytesLeft);
    if (d->AllocatedSinceCheck > d->MemoryBudget) {
        d->AllocatedSinceCheck = ScriptRt::HeldBytes(d->HeldValues());
        // An error from the run takes precedence over the held-memory message.
        if (d->AllocatedSinceCheck > d->MemoryBudget && error.isEmpty())
            error = MemoryMessage(ScriptRt::MemoryExceeded{false}, d->MaxTextLength, d->MemoryBudget);
    }
    if (!error.isEmpty())
        fail(error, line, column);
    // Arguments are written back only after a successful run. Reference parameters are always
    // written back; value parameters only when WriteBackParams is set.
    for (size_t i = 0; i < proc->Params.size() && i < args.size(); ++i) {
        const TScriptProcedure::Param &p = proc->Params[i];
        if (!args[i] || !(p.ByRef || proc->WriteBackParams))
            continue;
        TScriptValue &t = p.ByRef ? refStore[p.Index] : frame.Slots[p.Index];
        TakeBack(*args[i], t);
    }
    // Only a plain value is returned. An object result, or a procedure without a result slot,
    // gives an empty Variant.
    if (proc->ResultSlot >= 0) {
        TScriptValue &r = frame.Slots[proc->ResultSlot];
        return r.IsVariant() ? r.V : Variant();
    }
    return Variant();
}

Variant TScript::Call(const QString &name, std::vector<Variant> &args)
{
    const TScriptProcedure *p = FindProcedure(name);
    if (!p) {
        // The message tells an unknown name apart from a script that is not compiled.
        QString message = d->Compiled ? QStringLiteral("Undeclared procedure: '%1'").arg(name)
                                      : QStringLiteral("The script is not compiled");
        d->SetError(message, 0, 0);
        throw EScriptError(message);
    }
    std::vector<Variant *> ptrs;
    for (Variant &v : args)
        ptrs.push_back(&v);
    // Pointers into args are passed, so reference parameters update the caller's vector.
    return Call(p, ptrs);
}

void TScript::SetStepBudget(qint64 steps)
{
    // The step budget, memory budget and text limit are read when a call starts, so a change
    // applies from the next call.
    d->StepBudget = steps;
}

qint64 TScript::StepBudget() const
{
    return d->StepBudget;
}

void TScript::SetMemoryBudget(qint64 bytes)
{
    d->MemoryBudget = bytes;
}

qint64 TScript::MemoryBudget() const
{
    return d->MemoryBudget;
}

void TScript::SetMaxTextLength(qint64 chars)
{
    d->MaxTextLength = chars;
}

qint64 TScript::MaxTextLength() const
{
    return d->MaxTextLength;
}

// --- description ---

TScriptDescItem TScript::Description() const
{
    TScriptDescItem root;
    root.Name = QStringLiteral("Library");
    root.Items.push_back(ScriptFunctionsDescription());
    TScriptDescItem classes;
    classes.Name = QStringLiteral("Classes");
    std::vector<const TScript *> chain;
    // Scripts are listed from the topmost ancestor down to this one, so inherited classes come
    // first.
    for (const TScript *s = this; s; s = s->d->Parent)
        chain.insert(chain.begin(), s);
    for (const TScript *s : chain) {
        for (const auto &c : s->d->Classes) {
            TScriptDescItem item;
            item.Name = QStringLiteral("Class");
            item.Text = QStringLiteral("%1 = class(%2)")
                            .arg(c->Name(), c->Ancestor() ? c->Ancestor()->Name() : QStringLiteral("TObject"));
            for (const auto &m : c->Members()) {
                TScriptDescItem member;
                member.Name = QStringLiteral("Member");
                member.Text = m->Declaration;
                item.Items.push_back(std::move(member));
            }
            classes.Items.push_back(std::move(item));
        }
    }
    root.Items.push_back(std::move(classes));
    return root;
}
