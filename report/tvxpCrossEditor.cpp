#include "report/tvxpCrossEditor.h"

#include "report/tvxpCrossStyles.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpEditorSupport.h"
#include "report/tvxpProviders.h"
#include "report/tvxpScript.h"

#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"
#include "platform/widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// The least room of the miniature's box.
const QSize kMiniatureRoom(320, 220);

QString text(const char *AKey)
{
    return GetResources()->Get(QLatin1String(AKey));
}

// The miniature of the templates: its window paints through the form's PaintBoxPaint.
class PaintBoxWidget : public QWidget {
public:
    PaintBoxWidget(QWidget *AParent, std::function<void(QPainter &)> APaint) : QWidget(AParent), paint_(std::move(APaint))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter &)> paint_;
};

} // namespace

// --- creation ---

TtvxpCrossEditorForm::TtvxpCrossEditorForm(QWidget *AOwner) : QDialog(AOwner)
{
    tvxpLoadCrossStyles(FStyleSheet);
    setWindowTitle(text("4300"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    StructureSheet = new QWidget;
    new QVBoxLayout(StructureSheet);
    PageControl1->addTab(StructureSheet, text("4306"));
    auto *options = new QWidget;
    auto *grid = new QGridLayout(options);
    auto *styleB = new QToolButton(options);
    styleB->setText(text("4312"));
    StylePopup = new QMenu(styleB);
    styleB->setMenu(StylePopup);
    styleB->setPopupMode(QToolButton::InstantPopup);
    grid->addWidget(styleB, 0, 0);
    // The miniature scrolls inside its box when the table is larger than the room.
    Box = new QScrollArea(options);
    Box->setFrameShape(QFrame::StyledPanel);
    Box->setMinimumSize(kMiniatureRoom);
    PaintBox = new PaintBoxWidget(Box, [this](QPainter &APainter) { PaintBoxPaint(APainter); });
    Box->setWidget(PaintBox);
    Box->setWidgetResizable(true);
    grid->addWidget(Box, 1, 0, 10, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(10, 1); // the options stay together at the top
    auto check = [&](QCheckBox *&ABox, const char *AKey, int ARow) {
        ABox = new QCheckBox(text(AKey), options);
        grid->addWidget(ABox, ARow, 1);
        connect(ABox, &QCheckBox::toggled, this, [this] { CBClick(); });
    };
    check(NamesCB, "4315", 1);
    check(ColumnHeaderCB, "4308", 2);
    check(RepeatColumnCB, "43161", 3);
    check(RowHeaderCB, "4307", 4);
    check(RepeatRowCB, "43160", 5);
    check(BorderCB, "4318", 6);
    check(DownAcrossCB, "4319", 7);
    grid->addWidget(new QLabel(text("4317") + QLatin1Char(':'), options), 8, 1);
    AutoSizeCB = new QComboBox(options);
    for (const char *key : {"sAutoSize_Default", "sAutoSize_BySlice", "sAutoSize_ColWidth",
                            "sAutoSize_ColWidthRestrict", "sAutoSize_RowHeight", "sAutoSize_ByMemoSize"})
        AutoSizeCB->addItem(text(key));
    grid->addWidget(AutoSizeCB, 9, 1);
    connect(AutoSizeCB, &QComboBox::currentIndexChanged, this, [this] { CBClick(); });
    PageControl1->addTab(options, text("3202"));
    layout->addWidget(PageControl1);

    const TtvxpSourceRows rows = tvxpAddSourceRows(this, layout, QStringLiteral("Grid:"));
    CubeL = rows.CubeL;
    CubeCB = rows.CubeCB;
    GridCB = rows.SourceCB;
    connect(CubeCB, &QComboBox::activated, this, [this] { CubeCBClick(true); });
    connect(GridCB, &QComboBox::activated, this, [this] { GridCBClick(true); });
    connect(this, &QDialog::finished, this, [this] { FormHide(); });
    BuildStyleMenu();
    tvxpSizeEditor(this);
}

TtvxpCrossEditorForm::~TtvxpCrossEditorForm() = default;

// --- the edited object ---

TtvxSlice *TtvxpCrossEditorForm::EditedSlice() const
{
    if (!FCross)
        return nullptr;
    if (TtvxpSliceGridProvider *p = FCross->SliceGridProvider())
        return p->SliceGrid() ? p->SliceGrid()->GridSlice() : nullptr;
    return FCross->OwnSlice();
}

void TtvxpCrossEditorForm::ShowSlice(TtvxSlice *ASlice)
{
    GridHolder = tvxpShowSliceGrid(StructureSheet, GridHolder, ASlice);
}

void TtvxpCrossEditorForm::SetCross(TtvxpCrossView *Value)
{
    FCross = Value;
    RepaintMiniature();
    TtvxSlice *slice = EditedSlice();
    // Read before the grid shows the slice and marks a selection in it. A slice whose cube
    // is closed has no layout yet: it is read once the window opens the cube.
    FHasOldSlice = slice && slice->Active();
    FOldSliceOf = slice;
    FOldSlice = FHasOldSlice ? tvxpSliceLayout(slice) : QByteArray();
    ShowSlice(slice);
    FOpenCube = Value ? Value->Cube() : nullptr;
    FOpenProvider = Value ? Value->SliceGridProvider() : nullptr;
    FOpenProviderName = Value ? Value->SliceGridProviderName() : QString();
}

void TtvxpCrossEditorForm::FormShow()
{
    if (!FCross)
        return;
    FShownCubes.Remember(FCross->Report());
    tvxpSelectSource(*CubeCB, FCubes, ListReportCubes(FCross->Report()), *GridCB, FProviders,
                     ListSliceGridProviders(), FCross->SliceGridProvider(), FCross->Cube(),
                     [this] { GridCBClick(false); }, [this] { CubeCBClick(false); });
    FUpdating = true;
    NamesCB->setChecked(FCross->ShowNames());
    ColumnHeaderCB->setChecked(FCross->ShowColumnHeader());
    RowHeaderCB->setChecked(FCross->ShowRowHeader());
    AutoSizeCB->setCurrentIndex(FCross->PaintSizes()->AutoSizeStyle());
    BorderCB->setChecked(FCross->Border());
    DownAcrossCB->setChecked(FCross->DownThenAcross());
    RepeatRowCB->setChecked(FCross->RepeatRowHeaders());
    RepeatColumnCB->setChecked(FCross->RepeatColumnHeaders());
    FUpdating = false;
    CubeL->setVisible(true);
}

void TtvxpCrossEditorForm::CubeCBClick(bool AFromUser)
{
    const int i = CubeCB->currentIndex();
    if (!FCross || i < 0 || size_t(i) >= FCubes.size())
        return;
    GridCB->setCurrentIndex(-1);
    TtvxpCube *cube = FCubes[size_t(i)];
    // The window shows the table's design on its cube open: a closed one is opened until the
    // window closes, and the table takes the design it kept for it while the grid shows nothing.
    ShowSlice(nullptr);
    FCross->SetCube(cube);
    cube->SetActive(true);
    TtvxSlice *slice = FCross->OwnSlice();
    if (!FHasOldSlice && slice == FOldSliceOf && slice->Active()) {
        FOldSlice = tvxpSliceLayout(slice);
        FHasOldSlice = true;
    }
    ShowSlice(slice);
    tvxpMakeFirstLayout(slice);
    if (AFromUser)
        RepaintMiniature();
}

void TtvxpCrossEditorForm::GridCBClick(bool AFromUser)
{
    const int i = GridCB->currentIndex();
    if (!FCross || i < 0 || size_t(i) >= FProviders.size())
        return;
    CubeCB->setCurrentIndex(-1);
    FCross->SetSliceGridProvider(FProviders[size_t(i)]);
    ShowSlice(EditedSlice());
    if (AFromUser)
        RepaintMiniature();
}

void TtvxpCrossEditorForm::CBClick()
{
    if (FUpdating || !FCross)
        return;
    FCross->SetShowNames(NamesCB->isChecked());
    FCross->SetShowColumnHeader(ColumnHeaderCB->isChecked());
    FCross->SetShowRowHeader(RowHeaderCB->isChecked());
    FCross->PaintSizes()->SetAutoSizeStyle(TtvxpCrossAutoSizeStyle(std::max(0, AutoSizeCB->currentIndex())));
    FCross->SetBorder(BorderCB->isChecked());
    FCross->SetDownThenAcross(DownAcrossCB->isChecked());
    FCross->SetRepeatRowHeaders(RepeatRowCB->isChecked());
    FCross->SetRepeatColumnHeaders(RepeatColumnCB->isChecked());
    RepaintMiniature();
}

// --- the miniature ---

void TtvxpCrossEditorForm::RepaintMiniature()
{
    // The paint box is at least as large as the table (measured without drawing), so that
    // the box scrolls over the whole of it.
    QSize size(0, 0);
    if (FCross) {
        const TrpxPoint table = FCross->DrawCross(nullptr, 1, 1, 0, 0);
        size = QSize(int(std::ceil(table.X)) + 1, int(std::ceil(table.Y)) + 1);
    }
    PaintBox->setMinimumSize(size);
    PaintBox->update();
}

void TtvxpCrossEditorForm::PaintBoxPaint(QPainter &APainter)
{
    APainter.fillRect(PaintBox->rect(), ToQColor(clWindow));
    if (FCross)
        FCross->DrawCross(&APainter, 1, 1, 0, 0);
}

// --- styles ---

void TtvxpCrossEditorForm::BuildStyleMenu()
{
    StylePopup->clear();
    for (int i = 0; i < FStyleSheet.Count(); ++i) {
        const TrpxStyle &style = FStyleSheet.Item(i);
        // The upper half shows the column headers' colour, the lower half the cells'.
        QPixmap icon(16, 16);
        QPainter p(&icon);
        const TrpxStyleItem *column = style.Find(QStringLiteral("column"));
        const TrpxStyleItem *cell = style.Find(QStringLiteral("cell"));
        p.fillRect(0, 0, 16, 8, column && column->Color != clNone ? ToQColor(column->Color) : QColor(Qt::white));
        p.fillRect(0, 8, 16, 8, cell && cell->Color != clNone ? ToQColor(cell->Color) : QColor(Qt::white));
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(0, 0, 15, 15);
        p.end();
        const QString name = style.Name;
        StylePopup->addAction(QIcon(icon), name, this, [this, name] { ApplyStyleNamed(name); });
    }
    StylePopup->addSeparator();
    StylePopup->addAction(text("4313"), this, [this] { SaveStyleMIClick(); });
}

void TtvxpCrossEditorForm::ApplyStyleNamed(const QString &AName)
{
    if (TrpxStyle *style = FStyleSheet.Find(AName); style && FCross) {
        FCross->ApplyStyle(*style);
        RepaintMiniature();
    }
}

void TtvxpCrossEditorForm::SaveStyle(const QString &AName)
{
    if (AName.isEmpty() || !FCross)
        return;
    // A name the style file cannot hold as typed is refused, naming the character; the file stays.
    if (const QString fault = rpxTextFault(QStringLiteral("El nombre de estilo"), AName, true); !fault.isEmpty()) {
        MessageDlg(fault, mtError, mbOK);
        return;
    }
    TrpxStyle &style = FStyleSheet.FindOrAdd(AName);
    FCross->GetStyle(style);
    FStyleSheet.SaveToFile(tvxpCrossStylesFile());
    BuildStyleMenu();
}

void TtvxpCrossEditorForm::SaveStyleMIClick()
{
    QString name;
    if (InputQuery(text("4313"), rpx::Text(QStringLiteral("crStName")), name))
        SaveStyle(name);
}

void TtvxpCrossEditorForm::FormHide()
{
    if (!FCross)
        return;
    // The window shows nothing more: its grid marks nothing in what goes back.
    ShowSlice(nullptr);
    // Cancel puts the source and the layout back (while the table's cube is open);
    // options and styles stay as changed. Either way the cubes the window opened close
    // again, the tables on them keeping their design.
    if (result() == QDialog::Accepted) {
        FShownCubes.Restore(false);
        return;
    }
    RestoreSource();
    FShownCubes.PutBack(FCross->Cube(), [this] {
        if (FHasOldSlice)
            tvxpRestoreSliceLayout(EditedSlice(), FOldSliceOf, FOldSlice);
    });
}

void TtvxpCrossEditorForm::RestoreSource()
{
    if (FCross->Cube() == FOpenCube && FCross->SliceGridProvider() == FOpenProvider)
        return;
    if (FOpenCube) {
        FCross->SetCube(FOpenCube);
    } else if (FOpenProvider) {
        FCross->SetSliceGridProvider(FOpenProvider);
    } else {
        FCross->SetCube(nullptr);
        FCross->SetSliceGridProviderName(FOpenProviderName);
    }
}

// --- the component editor ---

void tvxpRegisterCrossEditor()
{
    tvxpRegisterEditor(QStringLiteral("TtvxpCrossView"), &TtvxpCrossEditorForm::SetCross);
}
