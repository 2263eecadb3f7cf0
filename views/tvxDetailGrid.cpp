#include "views/tvxDetailGrid.h"

#include "views/tvxCubeGridToolbar.h"

#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"
#include "platform/widgets/Dialogs.h"

#include <QDialog>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

// --- data zone ---

bool TtvxDetailDataZone::HasData() const
{
    return FSlice && FPosition.X != -1 && FPosition.Y != -1;
}

int TtvxDetailDataZone::GetRowCount() const
{
    return HasData() && Grid()->Cube() ? int(FRecords.size()) : 0;
}

int TtvxDetailDataZone::GetRecordIndex(int ARow) const
{
    return ARow >= 0 && ARow < int(FRecords.size()) ? FRecords[size_t(ARow)] : -1;
}

// The records are listed once per refresh: asking the slice for the record of each row
// walks a total's whole record list every time.
void TtvxDetailDataZone::RebuildRows()
{
    FRecords.clear();
    qint16 base, second;
    qint32 baseIndex, secondIndex;
    if (!HasData() || !FSlice->ColRowToDataCellPos(FPosition.X, FPosition.Y, base, second, baseIndex, secondIndex))
        return;
    FSlice->MeasuresContainer()->Cells().ForEachDetailRecord(
        base, second, baseIndex, secondIndex, [this](int ARecord) { FRecords.push_back(ARecord); });
}

// --- grid ---

TtvxDetailGrid::TtvxDetailGrid(QWidget *AParent, TComponent *AOwner)
    : TtvxCubeGrid(AParent, AOwner, &MakeZone<TtvxDetailDataZone>)
{
}

TtvxDetailGrid::~TtvxDetailGrid()
{
    SetSlice(nullptr);
}

void TtvxDetailGrid::SetSlice(TtvxSlice *Value)
{
    TtvxDetailDataZone *zone = DetailZone();
    if (Value == zone->FSlice)
        return;
    if (zone->FSlice) {
        zone->FSlice->ListnersManager()->RemoveListner(this);
        zone->FSlice->RemoveFreeNotification(this);
    }
    zone->FSlice = Value;
    if (TtvxCube *cube = Value ? Value->Cube() : nullptr; cube != Cube())
        SetCube(cube);
    else
        RefreshData();  // the cube stays, the rows change
    if (Value) {
        Value->FreeNotification(this);
        Value->ListnersManager()->AddListner(this);
    }
}

void TtvxDetailGrid::SetPosition(TPoint Value)
{
    if (Value == DetailZone()->FPosition)
        return;
    DetailZone()->FPosition = Value;
    RefreshData();
}

void TtvxDetailGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent && AComponent == DetailZone()->FSlice) {
        // The slice is going: its lists are no longer ours to leave.
        DetailZone()->FSlice = nullptr;
        RefreshData();
    }
    TtvxCubeGrid::Notification(AComponent, Operation);
}

// --- the window ---

namespace {
constexpr int kDetailWidth = 500;
constexpr int kDetailMaxRows = 20; // more rows scroll
} // namespace

// The window opens as tall as its toolbar and its rows need, up to twenty rows and two
// thirds of the screen.
std::unique_ptr<QDialog> CreateCellDetailsForm(TtvxSlice *ASlice, TtvxPaintStyle APaintStyle, TPoint ACell,
                                               QWidget *AOwnerForm)
{
    auto form = std::make_unique<QDialog>(AOwnerForm);
    form->setWindowTitle(GetResources()->Get(QStringLiteral("sDetailGridCaption")));
    form->setMinimumSize(30, 70);
    auto *layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new TtvxCubeGridToolbar(form.get());
    layout->addWidget(toolbar);
    auto *grid = new TtvxDetailGrid(form.get());
    grid->SetSlice(ASlice);
    grid->SetPosition(ACell);
    grid->SetPaintStyle(APaintStyle);
    layout->addWidget(grid, 1);
    toolbar->SetCubeGrid(grid);
    grid->setFocus();

    int height = toolbar->sizeHint().height() + grid->HeightForRows(kDetailMaxRows);
    if (const QScreen *screen = form->screen())
        height = std::min(height, screen->availableGeometry().height() * 2 / 3);
    form->resize(kDetailWidth, std::max(height, form->minimumHeight()));
    return form;
}

void ShowCellDetails(TtvxSlice *ASlice, TtvxPaintStyle APaintStyle, TPoint ACell, QWidget *AOwnerForm)
{
    ExecModal(CreateCellDetailsForm(ASlice, APaintStyle, ACell, AOwnerForm).get());
}
