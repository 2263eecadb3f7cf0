// Handler calls per second: a calculated measure reading two measures of a
// small host model through the default indexed property, as a slice does for
// every cell.
#include "platform/script/Script.h"

#include <benchmark/benchmark.h>

namespace {

struct Measure {
    QString Name;
    Variant Value;
};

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

void Register(TScript &s, Measures *model)
{
    TScriptClass *measure = s.AddClass(QStringLiteral("TMeasure"));
    measure->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"),
                         [](void *self, std::span<const TScriptValue>, TScriptValue &r) {
                             r.SetVariant(static_cast<Measure *>(self)->Value);
                         });
    const TScriptClass *measureClass = measure;
    TScriptClass *measures = s.AddClass(QStringLiteral("TMeasures"));
    measures->AddDefaultProperty(QStringLiteral("ItemByName"), {QStringLiteral("String")}, QStringLiteral("TMeasure"),
                                 [measureClass](void *self, std::span<const TScriptValue> i, TScriptValue &r) {
                                     r = TScriptValue::Object(static_cast<Measures *>(self)->Find(i[0].V.RawString()),
                                                              measureClass);
                                 });
    s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), model);
}

void Run(benchmark::State &state, const char *body)
{
    Measures model{{{QStringLiteral("Importe"), Variant(1500.0)}, {QStringLiteral("Cantidad"), Variant(12)}}};
    TScript common;
    common.SetText(QStringLiteral("begin\nend."));
    common.Compile();
    TScript s;
    Register(s, &model);
    s.SetParent(&common);
    s.SetText(QStringLiteral("procedure Calc(var Result: Variant);\nbegin\n  %1\nend;\n\nbegin\n\nend.")
                  .arg(QLatin1String(body)));
    if (!s.Compile()) {
        state.SkipWithError(s.ErrorMessage().toUtf8().constData());
        return;
    }
    const TScriptProcedure *calc = s.FindProcedure(QStringLiteral("Calc"));
    Variant result;
    Variant *args[] = {&result};
    for (auto _ : state) {
        result = Variant::Null();
        s.Call(calc, args);
        benchmark::DoNotOptimize(result);
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void CalculatedMeasure(benchmark::State &state)
{
    Run(state, "Result := Measures['Importe'].Value / Measures['Cantidad'].Value;");
}
BENCHMARK(CalculatedMeasure);

void ArithmeticOnly(benchmark::State &state)
{
    Run(state, "Result := 1500.0 / 12;");
}
BENCHMARK(ArithmeticOnly);

void Branching(benchmark::State &state)
{
    Run(state, "Result := 0; if Result = 0 then Result := Result + 1 else Result := Null;");
}
BENCHMARK(Branching);

} // namespace
