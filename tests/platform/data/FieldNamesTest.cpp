#include "platform/data/FieldNames.h"

#include "platform/data/MemDataSet.h"

#include <gtest/gtest.h>

TEST(UniqueFieldNames, EveryColumnGetsANameOfItsOwn)
{
    const struct {
        QStringList names, expected;
    } cases[] = {
        {{}, {}},
        {{"NOMBRE", "IMPORTE"}, {"NOMBRE", "IMPORTE"}},
        // Two tables' NOMBRE, three SUMs: later ones take a suffix.
        {{"NOMBRE", "NOMBRE", "IMPORTE"}, {"NOMBRE", "NOMBRE_1", "IMPORTE"}},
        {{"SUM", "SUM", "SUM"}, {"SUM", "SUM_1", "SUM_2"}},
        // Names are found without regard to case, so they clash that way too.
        {{"Nombre", "NOMBRE", "nombre"}, {"Nombre", "NOMBRE_1", "nombre_2"}},
        // A suffix never takes a name the database gave a later column.
        {{"NOMBRE", "NOMBRE", "NOMBRE_1"}, {"NOMBRE", "NOMBRE_2", "NOMBRE_1"}},
        {{"A_1", "A", "A"}, {"A_1", "A", "A_2"}},
        // A column without a name is named after its position.
        {{"", "X", ""}, {"COLUMN1", "X", "COLUMN3"}},
        {{"COLUMN2", ""}, {"COLUMN2", "COLUMN2_1"}},
        {{"", "COLUMN1"}, {"COLUMN1_1", "COLUMN1"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UniqueFieldNames(c.names), c.expected) << c.names.join(',').toStdString();
        // The same names in give the same names out.
        EXPECT_EQ(UniqueFieldNames(c.names), UniqueFieldNames(c.names));
    }
}

TEST(UniqueFieldNames, AnOpenDatasetNamesAColumnWithoutANameAfterItsPosition)
{
    TMemDataSet ds;
    ds.AddField(QString(), ftInteger);
    ds.AddField(QStringLiteral("X"), ftInteger);
    ds.AppendRecord({Variant(1), Variant(2)});
    ds.Open();
    EXPECT_EQ(ds.FieldNames(), QStringList({"COLUMN1", "X"}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("column1"))->AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("column1"))->DisplayLabel(), QStringLiteral("COLUMN1"));
}
