// libFuzzer target: a report template drawn from the input (tests/TemplateGenerator.h) is
// printed on the first of its papers and on one narrower than its design, and again after
// the designer opened and saved it, and every prepared page is checked, with what the
// report's notices say (tests/PrintedPageChecks.h). A template that breaks a check
// prints its description and its faults and aborts, so that the fuzzer keeps the input.
// The input's first eight bytes seed the drawing, the rest make its first choices.
#include "tests/PrintedPageChecks.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every template of the run added up.
struct TTotals {
    int Templates = 0, Pages = 0;
    void Print() const { std::fprintf(stderr, "templates: %d printed, %d pages checked\n", Templates, Pages); }
};

TTotals &Totals()
{
    static TTotals totals;
    return totals;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "template_fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: Qt's objects outlive any static object.
    new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    static TProcessObjects processObjects;
    // The templates print the date: every run prints the same day.
    SetFixedNow(DaysSinceEpoch(2024, 4, 8, 0));
    Totals();
    std::atexit([] { Totals().Print(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i)
        seed = seed << 8 | data[i];
    TTemplateChoices choices(seed, data + 8, size - 8);
    const TTemplateLayout layout = DrawTemplateLayout(choices);
    // On the first of its papers and a narrower one, and after the designer saved it: a
    // template of long tables takes a minute on a busy machine, and the next input draws
    // another paper.
    const TTemplateCheck check = CheckTemplate(layout, {false, true, 1, true});
    ++Totals().Templates;
    Totals().Pages += check.Pages;
    if (Totals().Templates % 20 == 0)
        Totals().Print();
    if (!check.Passed()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(layout.Describe()), qPrintable(check.Faults.join(QLatin1Char('\n'))));
        std::abort();
    }
    return 0;
}

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
