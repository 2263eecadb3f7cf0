#include "GridWalkStarts.h"

#include "slice/tvxSlice.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxGroups.h"
#include "platform/rtl/Exception.h"

QString WalkSalesCsv(int records)
{
    static const char *const kRegions[] = {"Norte", "Sur", "", "Oeste"};
    static const char *const kProducts[] = {"Manzana", "Pera", "Ciruela", "Kiwi", "Higo"};
    QString csv = QStringLiteral("Region:string,Product:string,Fecha:date,Amount:float,Units:integer\n");
    for (int i = 0; i < records; ++i) {
        const QString amount = i == 5 ? QString() : QString::number((i * 37) % 100 + 0.25 * (i % 4));
        csv += QStringLiteral("%1,%2,%3-%4-%5,%6,%7\n")
                   .arg(QLatin1String(kRegions[i % 4]), QLatin1String(kProducts[(i * 7) % 5]))
                   .arg(2023 + i % 2)
                   .arg(1 + (i * 5) % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + (i * 3) % 28, 2, 10, QLatin1Char('0'))
                   .arg(amount)
                   .arg(i % 6);
    }
    return csv;
}

namespace {

// --- the pieces of a layout ---

TtvxSliceField *FieldNamed(TtvxSlice &slice, const char *name)
{
    TtvxSliceField *f = slice.GetSliceFieldByName(QString::fromLatin1(name));
    if (!f)
        throw Exception(QStringLiteral("the walk's cube has no field %1").arg(QLatin1String(name)));
    return f;
}

void AddFields(TtvxSlice &slice, TtvxFieldsContainer *axis, QStringList names)
{
    for (const QString &n : names)
        axis->InsertFieldAtPos(FieldNamed(slice, qPrintable(n)), qint16(axis->Fields()->Count()));
}

void AddMeasures(TtvxSlice &slice, QStringList names)
{
    for (const QString &n : names)
        slice.MeasuresContainer()->AddMeasure(FieldNamed(slice, qPrintable(n)), n, af_Sum);
}

// Product in a group "Frutas de hueso" (Ciruela) and the rest in the Other group.
void GroupProducts(TtvxSlice &slice)
{
    TtvxSliceField *product = FieldNamed(slice, "Product");
    product->SetCanGroup(true);
    TtvxCommonGroupManager *groups = product->GroupManager();
    const int g = groups->CreateGroup(QStringLiteral("Frutas de hueso"))->Index;
    groups->AddUVInGroup(0, g);
    groups->CreateOtherGroup();
}

// --- the starts ---

std::vector<TWalkStart> MakeStarts()
{
    return {
        {"measures last on the columns", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "Product"});
             AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
             AddMeasures(s, {"Amount", "Units"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(qint16(s.XAxisContainer()->Fields()->Count()));
         }},
        {"measures first on the rows", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region"});
             AddFields(s, s.XAxisContainer(), {"Product"});
             AddMeasures(s, {"Amount", "Units"});
             s.YAxisContainer()->InsertMeasuresFieldAtPos(0);
         }},
        {"measures between two column fields", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"#Year_Fecha"});
             AddFields(s, s.XAxisContainer(), {"Region", "Product"});
             AddMeasures(s, {"Amount"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
             s.PageContainer()->AddFilterField(FieldNamed(s, "#Quarter_Fecha"));
         }},
        {"groups and Other", 24,
         [](TtvxSlice &s) {
             GroupProducts(s);
             AddFields(s, s.YAxisContainer(), {"Product", "Region"});
             AddMeasures(s, {"Amount", "Units"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(0);
         }},
        {"top-N with others", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "Product"});
             AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
             AddMeasures(s, {"Amount"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
             s.TopNs()->SetTopN(s.YAxisContainer()->Fields()->GetItem(1), s.MeasuresContainer()->GetMeasure(0), true, 2,
                                ttMax);
         }},
        {"the rows as a tree", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "Product"});
             AddFields(s, s.XAxisContainer(), {"#Quarter_Fecha"});
             AddMeasures(s, {"Amount", "Units"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(0);
             s.YAxisContainer()->SetAxisType(at_Tree);
         }},
        {"date parts", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"#Year_Fecha", "#Month_Fecha"});
             AddFields(s, s.XAxisContainer(), {"#Quarter_Fecha"});
             AddMeasures(s, {"Units"});
             s.YAxisContainer()->InsertMeasuresFieldAtPos(2);
         }},
        {"an empty cube", 0,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region"});
             AddFields(s, s.XAxisContainer(), {"Product"});
             AddMeasures(s, {"Amount"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
         }},
        {"a one-record cube", 1,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "#Year_Fecha"});
             AddMeasures(s, {"Amount", "Units"});
             s.YAxisContainer()->InsertMeasuresFieldAtPos(1);
         }},
    };
}

} // namespace

const std::vector<TWalkStart> &WalkStarts()
{
    static const std::vector<TWalkStart> kStarts = MakeStarts();
    return kStarts;
}
