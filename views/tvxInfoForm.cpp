/*
 * Builds a fixed-size tool dialog of two group boxes of label pairs, taken from two line tables,
 * then fills the value labels from a slice and its cube and runs the dialog modally. Data flows
 * ShowInfo → FillInfo → SetValue → ValueLabel, which finds the "v" + Name label by object name.
 * The names in the tables and those passed to SetValue are the only link between them. With a null
 * slice every line reads zero, except the cube times, which show a default-constructed stat.
 */
#include "views/tvxInfoForm.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxRes.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// One line of a box: its label and value controls are "l" and "v" + Name.
struct InfoLine {
    // Must equal a name that FillInfo passes to SetValue; otherwise that value label is never
    // found and stays blank.
    const char *Name;
    const char *Key;  // the label's text
    // Rows sit about 16 pixels apart and are kLineHeight (13) tall.
    int Top;          // inside the box
};

// The last line ends at 114 + 13 = 127, inside the box height of 142 set in the constructor.
constexpr InfoLine kGeometryLines[] = {
    {"SourceRowCount", "sInfoFormSourceRowCount", 19}, {"RowDimCount", "sInfoFormRowDimCount", 34},
    {"ColDimCount", "sInfoFormColDimCount", 50},       {"FactsCount", "sInfoFormFactsCount", 66},
    {"FilterCount", "sInfoFormFilterCount", 82},       {"RowCount", "sInfoFormRowCount", 98},
    {"ColCount", "sInfoFormColCount", 114},
};

// DataBuildTime jumps from the 16-pixel step (131 to 155), which sets it apart from the cube's
// times; it ends at 168, inside the box height of 172.
constexpr InfoLine kTimeLines[] = {
    {"FullTime", "sInfoFormFullTime", 19},         {"DBOpenTime", "sInfoFormDBOpenTime", 35},
    {"OpenTime", "sInfoFormOpenTime", 51},         {"DBMoveTime", "sInfoFormDBMoveTime", 67},
    {"DBGetDataTime", "sInfoFormDBGetDataTime", 83}, {"ConvertTime", "sInfoFormConvertTime", 99},
    {"DBCloseTime", "sInfoFormDBCloseTime", 115},  {"SortTime", "sInfoFormSortTime", 131},
    {"DataBuildTime", "sInfoFormDataBuildTime", 155},
};

constexpr int kBorder = 11;
// The fixed client size; the group box widths and the OK button's position are derived from it.
constexpr int kClientWidth = 298;
constexpr int kClientHeight = 400;
// The name label runs from x 12 for kValueLeft - 16 = 213 pixels, so it ends at 225, 4 pixels
// before the value column.
constexpr int kValueLeft = 229;
constexpr int kLineHeight = 13;

QString text(const char *AKey)
{
    return GetResources()->Get(QLatin1String(AKey));
}

template <size_t N>
void addLines(QGroupBox *ABox, const InfoLine (&ALines)[N])
{
    for (const InfoLine &line : ALines) {
        auto *name = new QLabel(text(line.Key), ABox);
        name->setObjectName(QLatin1String("l") + QLatin1String(line.Name));
        name->setGeometry(12, line.Top, kValueLeft - 16, kLineHeight);
        auto *value = new QLabel(ABox);
        value->setObjectName(QLatin1String("v") + QLatin1String(line.Name));
        // The box width must already be set, which the constructor does before addLines: 276 - 229
        // - 4 gives 43 pixels for the value.
        value->setGeometry(kValueLeft, line.Top, ABox->width() - kValueLeft - 4, kLineHeight);
    }
}

// Stored milliseconds as seconds with three decimals, in the program's number format.
QString seconds(quint32 AMilliseconds)
{
    // Dividing as a double keeps the fraction: 1234 ms becomes 1.234.
    return Format(QStringLiteral("%.3f"), {Variant(double(AMilliseconds) / 1000.0)});
}

int fieldCount(const TtvxSlice *ASlice, TtvxRegionOfField ARegion)
{
    const TtvxCommonFieldsOfRegion *fields = ASlice->GetFieldsOfRegion(ARegion);
    // A region with no field list counts as zero fields.
    return fields ? fields->Count() : 0;
}

} // namespace

TtvxInfoForm::TtvxInfoForm(QWidget *AParent) : QDialog(AParent, Qt::Tool)
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientWidth, kClientHeight);
    // 298 - 2 * 11 = 276 pixels, shared by the title and both boxes.
    const int inner = kClientWidth - 2 * kBorder;
    TavrenVer = new QLabel(QStringLiteral("Tavren ver. 2.1.1"), this);
    TavrenVer->setFont(QFont(QStringLiteral("Tahoma"), 12));
    TavrenVer->setGeometry(kBorder, kBorder, inner, 19);

    GroupBox1 = new QGroupBox(text("sInfoFormSliceGeometry"), this);
    // The boxes stack vertically: 38 to 180, then 188 to 360. The button sits below them at 400 -
    // 11 - 25 = 364.
    GroupBox1->setGeometry(kBorder, 38, inner, 142);
    addLines(GroupBox1, kGeometryLines);
    GroupBox2 = new QGroupBox(text("sInfoFormTimeChar"), this);
    GroupBox2->setGeometry(kBorder, 188, inner, 172);
    addLines(GroupBox2, kTimeLines);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    // (298 - 75) / 2 = 111 centres the 75-pixel button.
    Button1->setGeometry((kClientWidth - 75) / 2, kClientHeight - kBorder - 25, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);  // Escape rejects: the cancel role

    setWindowTitle(text("sInfoFormCaption"));
}

QLabel *TtvxInfoForm::ValueLabel(const QString &AName) const
{
    // findChild searches all descendants, so labels inside the group boxes are found. It returns
    // nullptr when no child has that object name.
    return findChild<QLabel *>(AName);
}

void TtvxInfoForm::SetValue(const char *AName, const QString &AText)
{
    // An unknown name is ignored silently.
    if (QLabel *label = ValueLabel(QLatin1String("v") + QLatin1String(AName)))
        label->setText(AText);
}

void TtvxInfoForm::FillInfo(TtvxSlice *ASlice)
{
    const TtvxCube *cube = ASlice ? ASlice->Cube() : nullptr;
    // This also guards a cube that has no source holder, which shows 0 records.
    const int records = cube && cube->SourceHolder() ? cube->SourceHolder()->RecordsCount() : 0;
    SetValue("SourceRowCount", QString::number(records));
    SetValue("RowDimCount", QString::number(ASlice ? fieldCount(ASlice, rf_CapYAx) : 0));
    SetValue("ColDimCount", QString::number(ASlice ? fieldCount(ASlice, rf_CapXAx) : 0));
    SetValue("FactsCount", QString::number(ASlice ? fieldCount(ASlice, rf_CapFacts) : 0));
    SetValue("FilterCount", QString::number(ASlice ? fieldCount(ASlice, rf_Page) : 0));
    SetValue("RowCount", QString::number(ASlice ? ASlice->RowCount() : 0));
    SetValue("ColCount", QString::number(ASlice ? ASlice->ColCount() : 0));

    const TtvxCubeTimeStat none;
    // Without a cube, the reference binds to the local default-constructed stat, never to a null
    // pointer.
    const TtvxCubeTimeStat &t = cube ? *cube->TimeStat() : none;
    SetValue("FullTime", seconds(t.FullTime));
    SetValue("DBOpenTime", seconds(t.DBOpenTime));
    SetValue("OpenTime", seconds(t.OpenTime));
    SetValue("DBMoveTime", seconds(t.DBMoveTime));
    SetValue("DBGetDataTime", seconds(t.DBGetDataTime));
    SetValue("ConvertTime", seconds(t.ConvertTime));
    SetValue("DBCloseTime", seconds(t.DBCloseTime));
    SetValue("SortTime", seconds(t.SortTime));
    // This time belongs to the slice, not to the cube, so it is read even when the slice has no
    // cube.
    SetValue("DataBuildTime", seconds(ASlice ? ASlice->TimeStat().DataBuildTime : 0));
}

void TtvxInfoForm::ShowInfo(TtvxSlice *ASlice)
{
    FillInfo(ASlice);
    // ExecModal returns only after the window has closed.
    ExecModal(this);
    // Deletion waits for the event loop, so the form is still valid on return, but the caller must
    // not keep the pointer.
    deleteLater();
}
