// The texts a layout keeps come back from the file as they went in.
#include "slice/tvxSlice.h"
#include "slice/tvxSliceField.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxFilters.h"
#include "engine/tvxGroups.h"
#include "platform/data/CsvDataSet.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A cube read from a typed CSV text, and a slice on it.
struct TCsvSlice {
    std::unique_ptr<TMemDataSet> Data;
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;

    explicit TCsvSlice(QByteArray ACsv)
    {
        QBuffer device(&ACsv);
        device.open(QIODevice::ReadOnly);
        Data = LoadTypedCsv(device);
        Rows.SetDataSet(Data.get());
        Source.SetDataSet(&Rows);
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
    }
    ~TCsvSlice() { Slice.SetCube(nullptr); }

    QByteArray Layout()
    {
        TMemoryStream s;
        Slice.SaveToStream(&s, {tvxiss_Groups, tvxiss_Filters});
        return s.Bytes();
    }
    bool Load(const QByteArray &ALayout)
    {
        TBytesStream s(ALayout);
        return Slice.LoadFromStream(&s);
    }
};

// The records of K, one a line, with the values of a field V of the type AType.
QByteArray Records(const char *AType, std::initializer_list<const char *> AValues)
{
    QByteArray csv = QByteArray("K:integer,V:") + AType + "\n";
    int k = 0;
    for (const char *v : AValues)
        csv += QByteArray::number(++k) + ',' + v + '\n';
    return csv;
}

} // namespace

TEST(LayoutValues, TextsComeBackAsTheyWere)
{
    const QString text = QStringLiteral("a &quot;b&quot; \"c\" &amp;");
    TCsvSlice t(Records("integer", {"1", "2"}));
    ASSERT_TRUE(t.Cube.Active());
    TtvxSliceField *v = t.Slice.GetSliceFieldByName(QStringLiteral("V"));
    v->SetCaption(text);
    v->SetCanGroup(true);
    v->GroupManager()->AddUVInGroup(0, v->GroupManager()->CreateGroup(text)->Index);
    const QByteArray layout = t.Layout();
    v->SetCaption(QStringLiteral("otro"));

    ASSERT_TRUE(t.Load(layout));
    v = t.Slice.GetSliceFieldByName(QStringLiteral("V"));
    EXPECT_EQ(v->Caption(), text);
    ASSERT_NE(v->GroupManager(), nullptr);
    EXPECT_EQ(v->GroupManager()->GetCaption(0), text);
}
