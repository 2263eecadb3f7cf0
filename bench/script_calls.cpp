// Handler calls per second in each script language: a calculated measure
// reading two measures of a small host model through the default indexed
// property, as a slice does for every cell; plain arithmetic; a branch.
#include "platform/script/Script.h"

#include <benchmark/benchmark.h>

namespace {

// One named value of the host model that the scripts read.
struct Measure {
    QString Name;
    Variant Value;
};

// Find searches the items in order, ignoring case, and answers nullptr when no name matches.
struct Measures {
    std::vector<Measure> Items;
    Measure *Find(const QString &name)
    {
        for (Measure &m : Items)
            if (m.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &m;
        return nullptr;
    }
};

// Registers TMeasure, whose Value property returns the measure's Variant, and TMeasures, whose
// default property takes a string, so Measures['Importe'] calls ItemByName. Then binds the script
// object Measures to model, which must outlive the script.
void Register(TScript &s, Measures *model)
{
    TScriptClass *measure = s.AddClass(QStringLiteral("TMeasure"));
    measure->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"),
                         [](void *self, std::span<const TScriptValue>, TScriptValue &r) {
                             r.SetVariant(static_cast<Measure *>(self)->Value);
                         });
    // The getter below captures this class so that each measure it returns is typed as TMeasure
    // for the next .Value.
    const TScriptClass *measureClass = measure;
    TScriptClass *measures = s.AddClass(QStringLiteral("TMeasures"));
    measures->AddDefaultProperty(QStringLiteral("ItemByName"), {QStringLiteral("String")}, QStringLiteral("TMeasure"),
                                 [measureClass](void *self, std::span<const TScriptValue> i, TScriptValue &r) {
                                     // Looks up the name passed as the first index argument and
                                     // wraps the measure it finds.
                                     r = TScriptValue::Object(static_cast<Measures *>(self)->Find(i[0].V.RawString()),
                                                              measureClass);
                                 });
    s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), model);
}

// The handler Calc(Result) around a body, in its language.
QString HandlerText(const QString &language, const char *body)
{
    const QString b = QLatin1String(body);
    if (language == QLatin1String("C++Script"))
        return QStringLiteral("void Calc(Variant &Result)\n{\n  %1\n}\n\n{\n\n}").arg(b);
    if (language == QLatin1String("JScript"))
        return QStringLiteral("function Calc(Result)\n{\n  %1\n}\n").arg(b);
    if (language == QLatin1String("BasicScript"))
        return QStringLiteral("sub Calc(Result)\n  %1\nend sub\n").arg(b);
    // Any language other than the three above gets the Pascal text. The PascalScript runs rely on
    // this fallback.
    return QStringLiteral("procedure Calc(var Result: Variant);\nbegin\n  %1\nend;\n\nbegin\n\nend.").arg(b);
}

void Run(benchmark::State &state, const char *language, const char *body)
{
    // Importe 1500.0 and Cantidad 12, so the calculated measure yields 1500 / 12 = 125 on each
    // call.
    Measures model{{{QStringLiteral("Importe"), Variant(1500.0)}, {QStringLiteral("Cantidad"), Variant(12)}}};
    TScript common;
    // An empty program is compiled first and becomes the parent of s, so the handler script
    // compiles and runs under it.
    common.SetText(QStringLiteral("begin\nend."));
    common.Compile();
    TScript s;
    Register(s, &model);
    s.SetParent(&common);
    s.SetLanguage(QLatin1String(language));
    s.SetText(HandlerText(QLatin1String(language), body));
    // A compile error ends the run early, with the script's message as the error.
    if (!s.Compile()) {
        state.SkipWithError(s.ErrorMessage().toUtf8().constData());
        return;
    }
    // The procedure is looked up once, outside the loop, so the timing covers only the call.
    const TScriptProcedure *calc = s.FindProcedure(QStringLiteral("Calc"));
    Variant result;
    Variant *args[] = {&result};
    for (auto _ : state) {
        // Clears Result before each call, so no call can pass on the previous one's value.
        result = Variant::Null();
        s.Call(calc, args);
        benchmark::DoNotOptimize(result);
    }
    // kIsRate divides the iteration count by the elapsed time, giving calls per second.
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void CalculatedMeasure(benchmark::State &state, const char *language, const char *body)
{
    Run(state, language, body);
}
// Each body reads two measures through the default indexed property. BasicScript indexes with
// parentheses, and the others use brackets.
BENCHMARK_CAPTURE(CalculatedMeasure, PascalScript, "PascalScript",
                  "Result := Measures['Importe'].Value / Measures['Cantidad'].Value;");
BENCHMARK_CAPTURE(CalculatedMeasure, CppScript, "C++Script",
                  "Result = Measures[\"Importe\"].Value / Measures[\"Cantidad\"].Value;");
BENCHMARK_CAPTURE(CalculatedMeasure, BasicScript, "BasicScript",
                  "Result = Measures(\"Importe\").Value / Measures(\"Cantidad\").Value");
BENCHMARK_CAPTURE(CalculatedMeasure, JScript, "JScript",
                  "Result = Measures['Importe'].Value / Measures['Cantidad'].Value;");

void ArithmeticOnly(benchmark::State &state, const char *language, const char *body)
{
    Run(state, language, body);
}
// Constants only, with no host property reads: this gives the cost of a call without access to the
// model.
BENCHMARK_CAPTURE(ArithmeticOnly, PascalScript, "PascalScript", "Result := 1500.0 / 12;");
BENCHMARK_CAPTURE(ArithmeticOnly, CppScript, "C++Script", "Result = 1500.0 / 12;");
BENCHMARK_CAPTURE(ArithmeticOnly, BasicScript, "BasicScript", "Result = 1500.0 / 12");
BENCHMARK_CAPTURE(ArithmeticOnly, JScript, "JScript", "Result = 1500.0 / 12;");

void Branching(benchmark::State &state, const char *language, const char *body)
{
    Run(state, language, body);
}
// Result is set to 0 just before the test, so the first branch always runs and each call yields 1.
BENCHMARK_CAPTURE(Branching, PascalScript, "PascalScript",
                  "Result := 0; if Result = 0 then Result := Result + 1 else Result := Null;");
BENCHMARK_CAPTURE(Branching, CppScript, "C++Script", "Result = 0; if (Result == 0) Result++; else Result = Null;");
BENCHMARK_CAPTURE(Branching, BasicScript, "BasicScript",
                  "Result = 0 : If Result = 0 Then Result = Result + 1 Else Result = Null");
BENCHMARK_CAPTURE(Branching, JScript, "JScript", "Result = 0; if (Result == 0) Result++; else Result = null;");

} // namespace
