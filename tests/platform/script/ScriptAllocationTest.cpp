// Handler calls run once per cell or record: they must not allocate.
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts every call of the replaced global operator new in this test binary, whoever makes it. The
// test compares the count before and after calls, so only its differences matter.
std::atomic<long> gAllocations{0};
}

// Replaces the global allocator for the whole executable. A zero-byte request becomes one byte
// because malloc(0) may return null, which would then be taken as failure and throw bad_alloc.
void *operator new(std::size_t size)
{
    ++gAllocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the replacement new comes from malloc, so both the plain and the sized delete must
// hand it back to free.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The object behind a TMeasure: the Value getter casts its self pointer to a Cell.
struct Cell {
    Variant Value;
};

} // namespace

TEST(ScriptAllocation, ACalculatedMeasureCallAllocatesNothingInAnyLanguage)
{
    const struct {
        const char *language, *text;
    } handlers[] = {
        {"PascalScript", "procedure Calc(var Result: Variant);\n"
                         "var k: Integer;\n"
                         "begin\n"
                         "  k := 2;\n"
                         "  if k > 1 then\n"
                         "    Result := Measures['Importe'].Value / Measures['Cantidad'].Value;\n"
                         "end;\n"
                         "begin\nend."},
        {"C++Script", "void Calc(Variant &Result)\n{\n  int k = 2;\n"
                      "  if (k > 1)\n    Result = Measures[\"Importe\"].Value / Measures[\"Cantidad\"].Value;\n}\n{\n}"},
        {"JScript", "function Calc(Result)\n{\n  var k = 2;\n"
                    "  if (k > 1)\n    Result = Measures['Importe'].Value / Measures['Cantidad'].Value;\n}"},
        {"BasicScript", "sub Calc(Result)\n  Dim k\n  k = 2\n"
                        "  If k > 1 Then Result = Measures(\"Importe\").Value / Measures(\"Cantidad\").Value\nend sub"},
    };
    for (const auto &h : handlers) {
        // Fresh cells for each language. 1500.0 / 12 gives 125, the value checked at the end.
        Cell importe{Variant(1500.0)}, cantidad{Variant(12)};
        TScript s;
        TScriptClass *measure = s.AddClass(QStringLiteral("TMeasure"));
        measure->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"),
                             [](void *self, std::span<const TScriptValue>, TScriptValue &r) {
                                 r.SetVariant(static_cast<Cell *>(self)->Value);
                             });
        const TScriptClass *mc = measure;
        Cell *cells[] = {&importe, &cantidad};
        s.AddClass(QStringLiteral("TMeasures"))
            ->AddDefaultProperty(QStringLiteral("ItemByName"), {QStringLiteral("String")}, QStringLiteral("TMeasure"),
                                 [mc, &cells](void *, std::span<const TScriptValue> i, TScriptValue &r) {
                                     // Any name other than "Importe" yields the second cell.
                                     bool first = i[0].V.RawString() == QLatin1String("Importe");
                                     r = TScriptValue::Object(cells[first ? 0 : 1], mc);
                                 });
        // The ItemByName getter ignores its self argument, so any address will do here.
        int dummy = 0;
        s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &dummy);
        s.SetLanguage(QString::fromLatin1(h.language));
        s.SetText(QString::fromLatin1(h.text));
        long beforeCompile = gAllocations.load();
        ASSERT_TRUE(s.Compile()) << h.language << ": " << s.ErrorMessage().toStdString();
        // Proves the replacement operator new is in use. Without it the zero check below would
        // pass without measuring anything.
        ASSERT_GT(gAllocations.load(), beforeCompile);   // the counter does count
        const TScriptProcedure *calc = s.FindProcedure(QStringLiteral("Calc"));
        Variant result;
        Variant *args[] = {&result};
        // Whatever the first call sets up once is kept out of the count that follows.
        s.Call(calc, args);   // warm up
        long before = gAllocations.load();
        for (int i = 0; i < 1000; ++i)
            s.Call(calc, args);
        // The 1000 further calls must leave the counter exactly where it was.
        EXPECT_EQ(gAllocations.load() - before, 0) << h.language;
        EXPECT_EQ(VarToStr(result), QStringLiteral("125")) << h.language;
    }
}
