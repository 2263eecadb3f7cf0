/*
 * Compiles a report's script with the script engine, runs its procedures, and sends the members
 * that script modules declare to those modules through rpx::CallScriptMethod. Prepare builds a
 * fresh TScript in a fixed order: the report layer's classes, then each module's, then the
 * report's named objects and global variables, then the text, which must compile before procedures
 * run or names and variables can be updated. Module calls pass Variants: an object goes out as its
 * address in a 64-bit integer, and a class-typed result comes back as that object. The file also
 * checks script text for characters a report file refuses, and finds lines naming a renamed
 * object.
 */
#include "platform/report/ReportScript.h"

#include "platform/report/ChartView.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

#include "platform/script/Script.h"

namespace {

TrpxComponent *component(void *ASelf)
{
    return static_cast<TrpxComponent *>(ASelf);
}

// "3", "3 y 7", "3, 7 y 12".
QString lineList(const QList<int> &ALines)
{
    // Needs at least one line for takeLast, and rpxRenameNotice returns before calling with none.
    // For {3, 7, 12} the first two join as "3, 7" and the last follows " y ".
    QStringList numbers;
    for (const int line : ALines)
        numbers << QString::number(line);
    const QString last = numbers.takeLast();
    return numbers.isEmpty() ? last : numbers.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

// A compile error in Spanish, where it is one the report's user causes (an object renamed
// while the script names it); else the engine's words.
QString compileFault(const TScript &AScript)
{
    // A non-empty undeclared name picks the Spanish wording; otherwise ErrorMessage is shown as it
    // is, and either way ErrorLine comes first.
    const QString undeclared = AScript.ErrorUndeclared();
    const QString why =
        undeclared.isEmpty()
            ? AScript.ErrorMessage()
            : QStringLiteral("'%1' no es un objeto del reporte ni está declarado en el script.").arg(undeclared);
    return QStringLiteral("El script del reporte tiene un error en la línea %1: %2").arg(AScript.ErrorLine()).arg(why);
}

QString text(const TScriptValue &AValue)
{
    // An object or nil gives an empty string, so assigning one to a memo's Text clears it.
    return AValue.IsVariant() ? VarToStr(AValue.AsVariant()) : QString();
}

// The classes of the report layer, and the platform classes the modules' classes derive from.
void registerReportClasses(TScript &AScript)
{
    // The platform classes are added before the classes that name them as their ancestor, here and
    // in the modules' RegisterScript.
    AScript.AddClass(QStringLiteral("TComponent"));
    AScript.AddClass(QStringLiteral("TCustomControl"), QStringLiteral("TComponent"));
    AScript.AddClass(QStringLiteral("TCustomChart"), QStringLiteral("TComponent"));
    AScript.AddClass(QStringLiteral("TChartSeries"), QStringLiteral("TComponent"));
    AScript.AddClass(QStringLiteral("TrpxComponent"), QStringLiteral("TComponent"))
        ->AddProperty(QStringLiteral("Name"), QStringLiteral("string"),
                      [](void *self, auto, TScriptValue &r) { r.SetVariant(component(self)->Name()); });
    AScript.AddClass(QStringLiteral("TrpxView"), QStringLiteral("TrpxComponent"))
        ->AddProperty(
            QStringLiteral("Visible"), QStringLiteral("Boolean"),
            [](void *self, auto, TScriptValue &r) { r.SetVariant(static_cast<TrpxView *>(component(self))->Visible()); },
            [](void *self, auto, const TScriptValue &v) {
                // Anything that is not a Variant, such as an object or nil, hides the view.
                static_cast<TrpxView *>(component(self))->SetVisible(v.IsVariant() && v.AsVariant().AsBoolean());
            });
    AScript.AddClass(QStringLiteral("TrpxMemoView"), QStringLiteral("TrpxView"))
        ->AddProperty(
            QStringLiteral("Text"), QStringLiteral("string"),
            [](void *self, auto, TScriptValue &r) { r.SetVariant(static_cast<TrpxMemoView *>(component(self))->Text()); },
            [](void *self, auto, const TScriptValue &v) {
                static_cast<TrpxMemoView *>(component(self))->SetText(text(v));
            });
    AScript.AddClass(QStringLiteral("TrpxChartView"), QStringLiteral("TrpxView"));
    AScript.AddClass(QStringLiteral("TrpxDialogComponent"), QStringLiteral("TrpxComponent"));
}

// Arguments as the script modules take them: plain values; objects by their address.
std::vector<Variant> moduleArgs(std::span<const TScriptValue> AArgs)
{
    std::vector<Variant> out;
    for (const TScriptValue &a : AArgs)
        out.push_back(a.IsObject() ? Variant(qint64(reinterpret_cast<quintptr>(a.Obj))) : a.AsVariant());
    return out;
}

// A module's answer as the script sees it: an object of the member's class type, or the value.
TScriptValue scriptResult(const TScript &AScript, const QString &AType, const Variant &AResult)
{
    const TScriptClass *cls = AScript.FindClass(AType);
    // A member whose type names no script class, such as string, returns the module's Variant
    // unchanged.
    if (!cls)
        return AResult;
    // A class-typed result must be an ordinal holding an address; any other Variant, or 0, becomes
    // nil.
    void *object = AResult.IsOrdinal() ? reinterpret_cast<void *>(quintptr(AResult.AsInt64())) : nullptr;
    if (!object)
        return TScriptValue::Nil();
    const TScriptClass *report = AScript.FindClass(QStringLiteral("TrpxComponent"));
    // A memo returned through a property typed TrpxView is shown as TrpxMemoView, so its Text
    // stays reachable.
    if (report && cls->InheritsFrom(report))
        cls = rpxScriptClassOf(AScript, component(object));
    return TScriptValue::Object(object, cls);
}

// Calls the modules for a member of AClass: report objects go by their own class name.
auto moduleCall(const TScript &AScript, const TScriptClass &AClass, const QString &AMember, const QString &AType)
{
    // Whether the class is a report class is settled once, when the member is added. AScript is
    // captured by reference, so the lambda must not outlive that script.
    const TScriptClass *report = AScript.FindClass(QStringLiteral("TrpxComponent"));
    const bool isReportObject = report && AClass.InheritsFrom(report);
    const QString className = AClass.Name();
    return [&AScript, isReportObject, className, AMember, AType](void *self, std::span<const TScriptValue> args,
                                                                  TScriptValue &result) {
        // A member added on a base report class is asked of the modules under the object's
        // run-time class name.
        const QString cls = isReportObject ? component(self)->ClassName() : className;
        result = scriptResult(AScript, AType, rpx::CallScriptMethod(self, cls, AMember, moduleArgs(args)));
    };
}

} // namespace

const TScriptClass *rpxScriptClassOf(const TScript &AScript, const TrpxComponent *AObject)
{
    // A class registered under the object's own name wins. Otherwise the casts run from the most
    // specific layer class to the most general, because an object of a derived class also passes
    // the more general casts.
    if (const TScriptClass *own = AScript.FindClass(AObject->ClassName()))
        return own;
    const char *layer = dynamic_cast<const TrpxMemoView *>(AObject)        ? "TrpxMemoView"
                        : dynamic_cast<const TrpxChartView *>(AObject)     ? "TrpxChartView"
                        : dynamic_cast<const TrpxView *>(AObject)          ? "TrpxView"
                        : dynamic_cast<const TrpxDialogComponent *>(AObject) ? "TrpxDialogComponent"
                                                                           : "TrpxComponent";
    return AScript.FindClass(QLatin1String(layer));
}

void rpxAddScriptProperty(TScript &AScript, TScriptClass &AClass, const QString &AName, const QString &AType,
                          const QStringList &AIndexTypes)
{
    // Series with index types is asked as SERIES.GET, and without them as SERIES.
    const QString member = AName.toUpper() + (AIndexTypes.isEmpty() ? QString() : QStringLiteral(".GET"));
    auto call = moduleCall(AScript, AClass, member, AType);
    // The index values become the call's arguments, and a plain property passes an empty span.
    // Only a getter is added.
    TScriptGetter get = [call](void *self, std::span<const TScriptValue> index, TScriptValue &result) {
        call(self, index, result);
    };
    if (AIndexTypes.isEmpty())
        AClass.AddProperty(AName, AType, std::move(get));
    else
        AClass.AddIndexedProperty(AName, AIndexTypes, AType, std::move(get));
}

void rpxAddScriptMethod(TScript &AScript, TScriptClass &AClass, const QString &AName, const QString &ADeclaration)
{
    // AddPoint is asked as ADDPOINT; an empty type is passed, so the result is never looked up as
    // a class.
    AClass.AddMethod(ADeclaration, moduleCall(AScript, AClass, AName.toUpper(), QString()));
}

// --- the script's text ---

QString rpxScriptFault(const QString &AScript)
{
    // Asked at every key typed: only a line holding a character that may be refused is looked at.
    const auto suspect = [](char16_t AChar) {
        // Newlines are handled before this test. Tab, CR, any surrogate half (even one of a valid
        // pair) and U+FFFE/U+FFFF mark a line for the full check.
        return (AChar < 0x20 && AChar != '\t' && AChar != '\r') || QChar::isSurrogate(AChar) || AChar >= 0xFFFE;
    };
    qsizetype lineStart = 0;
    int line = 1;
    for (qsizetype i = 0; i < AScript.size(); ++i) {
        const char16_t c = AScript[i].unicode();
        if (c == '\n') {
            lineStart = i + 1;
            ++line;
            continue;
        }
        if (!suspect(c))
            continue;
        // The whole line is checked as ordinary text, not as a name. A line whose suspect
        // characters prove acceptable, such as a valid pair, gives no fault, and the scan goes on.
        qsizetype end = AScript.indexOf(QLatin1Char('\n'), i);
        if (end < 0)
            end = AScript.size();
        const QString fault = rpxTextFault(QStringLiteral("El script del reporte, en la línea %1,").arg(line),
                                           AScript.mid(lineStart, end - lineStart), false);
        if (!fault.isEmpty())
            return fault;
        // The loop's increment then lands on the newline, so the line count still advances; at the
        // text's end the loop stops.
        i = end - 1; // on to the line's end
    }
    return QString();
}

QString rpxRenameNotice(const TrpxReport &AReport, const QString &AOldName, const QString &ANewName)
{
    // A blank old name, or a change of case only, gives no notice.
    if (AOldName.isEmpty() || AOldName.compare(ANewName, Qt::CaseInsensitive) == 0)
        return QString();
    const QList<int> lines = TScript::LinesNaming(AReport.ScriptLanguage(), AReport.ScriptText(), AOldName);
    if (lines.isEmpty())
        return QString();
    // One line reads "en la línea 3"; three read "en las líneas 3, 7 y 12".
    return QStringLiteral("El script del reporte nombra '%1' en %2 %3: cámbielo allí por '%4', o el reporte no "
                          "podrá imprimirse.")
        .arg(AOldName, lines.size() == 1 ? QStringLiteral("la línea") : QStringLiteral("las líneas"), lineList(lines),
             ANewName);
}

// --- the report's script ---

TrpxReportScript::TrpxReportScript() = default;
TrpxReportScript::~TrpxReportScript() = default;

void TrpxReportScript::Clear()
{
    // FPrepared drops first, so Prepared never reports true without a script.
    FPrepared = false;
    FScript.reset();
}

void TrpxReportScript::Prepare(TrpxReport &AReport)
{
    // A blank script, or a compile that throws, leaves the report unprepared, and RunProcedure
    // then refuses.
    Clear();
    if (AReport.ScriptText().trimmed().isEmpty())
        return;
    FScript = std::make_unique<TScript>();
    FScript->SetLanguage(AReport.ScriptLanguage());
    registerReportClasses(*FScript);
    for (TrpxScriptModule *module : rpx::ScriptModules())
        module->RegisterScript(*FScript);
    // The report's objects by name; then those the objects registered (a cross-tab's templates).
    std::vector<TrpxComponent *> all;
    AReport.AllObjects(all);
    // Unnamed objects are skipped. FPrepared is still false here, so AddObject takes every name.
    for (TrpxComponent *o : all)
        if (!o->Name().isEmpty())
            AddObject(o->Name(), o);
    for (const auto &[name, object] : AReport.ScriptObjects().asKeyValueRange())
        AddObject(name, object);
    for (const auto &[name, value] : AReport.GlobalVariables().asKeyValueRange())
        FScript->AddVariable(name, value);
    FScript->SetText(AReport.ScriptText());
    // The throw leaves FPrepared false.
    if (!FScript->Compile())
        throw ERpxError(compileFault(*FScript));
    FPrepared = true;
}

void TrpxReportScript::AddObject(const QString &AName, TrpxComponent *AObject)
{
    // Once compiled, only names the script knows change: a new one would drop its code.
    if (!FScript || (FPrepared && !FScript->Variable(AName)))
        return;
    // A null object keeps its name declared, as a nil TrpxComponent. An object whose class the
    // script does not know is left out.
    if (!AObject)
        FScript->AddObject(AName, QStringLiteral("TrpxComponent"), nullptr);
    else if (const TScriptClass *cls = rpxScriptClassOf(*FScript, AObject))
        FScript->AddObject(AName, cls->Name(), AObject);
}

TrpxScriptParam TrpxScriptParam::Of(TrpxComponent *AObject)
{
    TrpxScriptParam p;
    p.Kind = pkReportObject;
    p.Object = AObject;
    return p;
}

TrpxScriptParam TrpxScriptParam::Of(void *AObject, const QString &AClassName)
{
    TrpxScriptParam p;
    p.Kind = pkObject;
    p.Object = AObject;
    p.ClassName = AClassName;
    return p;
}

TScriptValue TrpxReportScript::ScriptValueOf(const TrpxScriptParam &AParam) const
{
    // Runs only after RunProcedure has checked FPrepared, since FScript is used without a null
    // test. An object class name the script lacks falls back to TObject.
    if (!AParam.IsObject())
        return AParam.Value;
    if (!AParam.Object)
        return TScriptValue::Nil();
    const TScriptClass *cls = AParam.Kind == TrpxScriptParam::pkReportObject
                                  ? rpxScriptClassOf(*FScript, component(AParam.Object))
                                  : FScript->FindClass(AParam.ClassName);
    return TScriptValue::Object(AParam.Object, cls ? cls : FScript->FindClass(QStringLiteral("TObject")));
}

void TrpxReportScript::TakeBack(TrpxScriptParam &AParam, const TScriptValue &AValue)
{
    // A plain value after the call turns the parameter into a value, whatever it was before.
    if (AValue.IsVariant()) {
        AParam = TrpxScriptParam(AValue.AsVariant());
    } else if (AValue.IsObject() && (!AParam.IsObject() || AValue.Obj != AParam.Object)) {
        AParam = AValue.Obj ? TrpxScriptParam::Of(AValue.Obj, AValue.Cls->Name())
                            : TrpxScriptParam::Of(nullptr, QStringLiteral("TObject"));
    }
}

void TrpxReportScript::RunProcedure(const QString &AName, std::vector<TrpxScriptParam> &AParams)
{
    if (!FPrepared)
        throw ERpxError(QStringLiteral("El reporte no tiene script para el procedimiento %1").arg(AName));
    const TScriptProcedure *procedure = FScript->FindProcedure(AName);
    if (!procedure)
        throw ERpxError(QStringLiteral("El script del reporte no tiene el procedimiento %1").arg(AName));
    // values must not grow once args holds their addresses. The script writes var parameters
    // through these pointers.
    std::vector<TScriptValue> values;
    for (const TrpxScriptParam &p : AParams)
        values.push_back(ScriptValueOf(p));
    std::vector<TScriptValue *> args;
    for (TScriptValue &v : values)
        args.push_back(&v);
    try {
        FScript->CallWithObjects(procedure, args);
        // Parameters are taken back only after a successful call. A script error leaves AParams
        // unchanged and is raised again with the procedure and line.
        for (size_t i = 0; i < AParams.size(); ++i)
            TakeBack(AParams[i], values[i]);
    } catch (const EScriptError &e) {
        throw ERpxError(QStringLiteral("Error en el script del reporte, procedimiento %1 (línea %2): %3")
                            .arg(AName)
                            .arg(e.Line)
                            .arg(e.Message));
    }
}

bool TrpxReportScript::HasProcedure(const QString &AName) const
{
    // The check on FPrepared protects the lookup, because an unprepared report may have no script.
    return FPrepared && FScript->FindProcedure(AName);
}

void TrpxReportScript::SetVariable(const QString &AName, const Variant &AValue)
{
    // Before preparation the value is dropped, since Prepare reads the report's global variables
    // itself.
    if (FPrepared && FScript->Variable(AName))
        FScript->AddVariable(AName, AValue);
}
