/*
 * Helpers shared by the report objects' editor windows. A slice's layout travels as bytes through
 * a memory stream, and tvxpRestoreSliceLayout loads it back on Cancel. TtvxpShownCubes remembers
 * each report cube's stored Active, so the window can open the cube it shows and later set every
 * cube back: the open ones before the layout returns, the closed ones after. The other helpers
 * build a first layout, the grid with its toolbar, the window size and the source rows.
 */
#include "report/tvxpEditorSupport.h"

#include "report/tvxpCube.h"
#include "report/tvxpProviders.h"

#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceCubeField.h"

#include "engine/tvxCubeField.h"
#include "engine/tvxDataTypes.h"
#include "engine/tvxRes.h"

#include "platform/rtl/Stream.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TtvxDataType fieldType(TtvxSliceField *AField)
{
    // A field that is not a common cube field, or whose processor is no TtvxDataTypeProcessor,
    // counts as tvdt_NotImplemented, and tvxpMakeFirstLayout sends it to the filter page.
    auto *cubeField = dynamic_cast<TtvxCommonSliceCubeField *>(AField);
    auto *processor = cubeField ? dynamic_cast<TtvxDataTypeProcessor *>(cubeField->CommonCubeField()->DataTypeProcessor())
                                : nullptr;
    return processor ? processor->DataType() : tvdt_NotImplemented;
}

} // namespace

void tvxpSizeEditor(QDialog *ADialog)
{
    static const QSize kOpeningSize(780, 560);
    // Each side takes the larger value: a hint of 900 by 400 opens at 900 by 560.
    ADialog->resize(ADialog->sizeHint().expandedTo(kOpeningSize));
}

TtvxpSourceRows tvxpAddSourceRows(QDialog *ADialog, QBoxLayout *ALayout, const QString &ASourceCaption)
{
    TtvxpSourceRows rows;
    auto *bottom = new QGridLayout;
    rows.CubeL = new QLabel(QStringLiteral("Cube"), ADialog);
    rows.CubeCB = new QComboBox(ADialog);
    bottom->addWidget(rows.CubeL, 0, 0);
    bottom->addWidget(rows.CubeCB, 0, 1);
    rows.SourceL = new QLabel(ASourceCaption, ADialog);
    rows.SourceCB = new QComboBox(ADialog);
    bottom->addWidget(rows.SourceL, 1, 0);
    bottom->addWidget(rows.SourceCB, 1, 1);
    rows.OkB = new QPushButton(GetResources()->Get(QStringLiteral("sOkBtn")), ADialog);
    rows.CancelB = new QPushButton(GetResources()->Get(QStringLiteral("sCancelBtn")), ADialog);
    rows.OkB->setDefault(true);
    QObject::connect(rows.OkB, &QPushButton::clicked, ADialog, &QDialog::accept);
    QObject::connect(rows.CancelB, &QPushButton::clicked, ADialog, &QDialog::reject);
    bottom->addWidget(rows.OkB, 0, 2);
    bottom->addWidget(rows.CancelB, 1, 2);
    ALayout->addLayout(bottom);
    return rows;
}

QByteArray tvxpSliceLayout(TtvxSlice *ASlice)
{
    TMemoryStream stream;
    ASlice->SaveToStream(&stream, {});
    return stream.Bytes();
}

void tvxpLoadSliceLayout(TtvxSlice *ASlice, const QByteArray &ALayout)
{
    TMemoryStream stream;
    stream.WriteBytes(ALayout);
    // Writing leaves the position at the end, so it goes back to 0 for LoadFromStream to read the
    // layout from its start.
    stream.SetPosition(0);
    ASlice->LoadFromStream(&stream);
}

void tvxpRestoreSliceLayout(TtvxSlice *ASlice, const TtvxSlice *AFrom, const QByteArray &ALayout)
{
    // An empty layout means none was saved, so nothing is loaded.
    if (!ASlice || ASlice != AFrom || ALayout.isEmpty() || !ASlice->Active())
        return;
    tvxpLoadSliceLayout(ASlice, ALayout);
}

void TtvxpShownCubes::Remember(TrpxReport *AReport)
{
    // Cleared first so that a second Remember does not list a cube twice.
    FCubes.clear();
    for (const auto &[name, cube] : ListReportCubes(AReport))
        FCubes.emplace_back(cube, cube->StoredActive());
}

void TtvxpShownCubes::Restore(bool AOpen) const
{
    for (const auto &[cube, active] : FCubes)
        if (active == AOpen)
            cube->SetActive(active);
}

void TtvxpShownCubes::PutBack(TtvxpCube *AObjectCube, const std::function<void()> &ARestoreLayout) const
{
    // The open ones come first so the layout loads onto an open cube; the others close last, so
    // their users hear CubeClosing and keep their design.
    Restore(true);
    if (AObjectCube)
        AObjectCube->SetActive(true);
    ARestoreLayout();
    Restore(false);
}

void TtvxpShownCubes::Leave(TtvxpCube *ACube) const
{
    // With no object reading it, the cube closes whatever its stored flag was.
    if (!ACube->HasUsers()) {
        ACube->SetActive(false);
        return;
    }
    for (const auto &[cube, active] : FCubes)
        if (cube == ACube)
            cube->SetActive(active);
}

void tvxpMakeFirstLayout(TtvxSlice *ASlice)
{
    if (!ASlice->Active() || ASlice->HaveLayout())
        return;
    ASlice->BeginUpdate();
    for (int f = 0; f < ASlice->SliceFieldCount(); ++f) {
        TtvxSliceField *field = ASlice->GetSliceField(f);
        switch (fieldType(field)) {
        // Whole, floating, BCD and currency numbers become summed measures.
        case tvdt_Integer: case tvdt_Byte: case tvdt_Word: case tvdt_SmallInteger: case tvdt_LargeInteger:
        case tvdt_Double: case tvdt_BCD: case tvdt_Currency:
            ASlice->MeasuresContainer()->AddMeasure(field, field->FieldName(), af_Sum, field->Caption());
            break;
        default:
            ASlice->PageContainer()->AddFilterField(field);
        }
    }
    ASlice->EndUpdate();
}

QWidget *tvxpShowSliceGrid(QWidget *ASheet, QWidget *AOld, TtvxSlice *ASlice)
{
    delete AOld;
    auto *holder = new QWidget(ASheet);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolbar = new TtvxSliceGridToolbar(holder);
    auto *grid = new TtvxSliceGrid(holder);
    grid->setObjectName(QStringLiteral("tvxSliceGrid1"));
    grid->SetPaintStyle(psFlat);
    grid->SetSlice(ASlice);
    toolbar->SetSliceGrid(grid);
    layout->addWidget(toolbar);
    layout->addWidget(grid, 1);
    // ASheet needs a layout; the holder belongs to ASheet and becomes the next call's AOld.
    ASheet->layout()->addWidget(holder);
    return holder;
}
