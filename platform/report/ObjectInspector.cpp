/*
 * A designer panel that lists a report's named objects in a combo box and the chosen object's
 * properties in a two-column table, with the Name row first. Values are read and written through a
 * property editor created for each property, and a property whose editor offers a value list gets
 * a combo box in its cell. Every edit from the table or those boxes goes through SetLater, which
 * queues it for the event loop, so the table is refilled only after the signal that reported the
 * edit has returned. SetPropertyOf applies the edit, shows any error in a message box, refreshes,
 * and emits Modified on success.
 */
#include "platform/report/ObjectInspector.h"

#include "platform/report/PropertyEditor.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

#include "platform/widgets/Dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNameProperty = QStringLiteral("Name");

} // namespace

TrpxObjectInspector::TrpxObjectInspector(QWidget *AParent) : QWidget(AParent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FObjectList = new QComboBox(this);
    FTable = new QTableWidget(0, 2, this);
    FTable->setHorizontalHeaderLabels({QStringLiteral("Propiedad"), QStringLiteral("Valor")});
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(FObjectList);
    layout->addWidget(FTable);
    connect(FObjectList, &QComboBox::activated, this, [this](int AIndex) {
        // Indices of the list match FObjects because FillObjects fills both from the same filtered
        // vector.
        if (AIndex >= 0 && size_t(AIndex) < FObjects.size()) {
            SetObject(FObjects[size_t(AIndex)]);
            emit ObjectChosen(FObject);
        }
    });
    connect(FTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *AItem) {
        // Ignores changes made while FillProperties fills the table, and any change outside the
        // value column.
        if (FFilling || AItem->column() != 1)
            return;
        SetLater(FTable->item(AItem->row(), 0)->text(), AItem->text());
    });
}

void TrpxObjectInspector::SetReport(TrpxReport *AReport)
{
    FReport = AReport;
    // Clears the choice so no object of the previous report stays selected.
    FObject = nullptr;
    Refresh();
}

void TrpxObjectInspector::SetObject(TrpxComponent *AObject)
{
    FObject = AObject;
    Refresh();
}

void TrpxObjectInspector::Refresh()
{
    FillObjects();
    FillProperties();
}

std::vector<TrpxComponent *> TrpxObjectInspector::ReportObjects() const
{
    std::vector<TrpxComponent *> objects, out;
    if (FReport)
        FReport->AllObjects(objects);
    // A container's parts (a cross-tab's templates and what lies in them) follow it.
    for (TrpxComponent *o : objects) {
        out.push_back(o);
        // A container's parts follow it, so they appear in the list and also count for StillExists
        // and for name clashes.
        if (auto *view = dynamic_cast<TrpxView *>(o); view && view->IsContainer())
            for (TrpxView *part : view->GetContainerParts())
                out.push_back(part);
    }
    return out;
}

void TrpxObjectInspector::FillObjects()
{
    FObjects = ReportObjects();
    // Unnamed objects are dropped from both the vector and the list, which keeps their indices
    // equal.
    std::erase_if(FObjects, [](TrpxComponent *o) { return o->Name().isEmpty(); });
    FObjectList->clear();
    for (TrpxComponent *o : FObjects)
        FObjectList->addItem(o->Name() + QStringLiteral(": ") + o->ClassName());
    const auto it = std::find(FObjects.begin(), FObjects.end(), FObject);
    // An object no longer listed, because it was deleted or is unnamed, is dropped, and
    // FillProperties then shows an empty table.
    if (it == FObjects.end())
        FObject = nullptr;
    FObjectList->setCurrentIndex(it == FObjects.end() ? -1 : int(it - FObjects.begin()));
}

void TrpxObjectInspector::FillProperties()
{
    FFilling = true;
    FTable->setRowCount(0);
    if (FObject) {
        AddRow(kNameProperty);
        for (const QString &name : rpx::InspectedProperties(*FObject))
            AddRow(name);
    }
    FFilling = false;
}

void TrpxObjectInspector::AddRow(const QString &AName)
{
    const int row = FTable->rowCount();
    FTable->insertRow(row);
    auto *name = new QTableWidgetItem(AName);
    // Enabled only: the name column can be neither edited nor selected.
    name->setFlags(Qt::ItemIsEnabled);
    FTable->setItem(row, 0, name);
    auto *value = new QTableWidgetItem(ValueOf(AName));
    FTable->setItem(row, 1, value);
    if (AName == kNameProperty)
        return;
    const std::unique_ptr<TrpxPropertyEditor> editor = rpx::CreatePropertyEditor({FObject}, AName);
    // Only a property whose editor reports paValueList gets a combo box; any other property is
    // edited in the cell's text.
    if (!(editor->GetAttributes() & paValueList))
        return;
    // A value list: the first, empty entry clears the property.
    QStringList values;
    editor->GetValues(values);
    auto *box = new QComboBox(FTable);
    box->addItem(QString());
    box->addItems(values);
    box->setCurrentIndex(box->findText(value->text()));
    // A value not in the list is kept visible by making the box editable with that text.
    if (box->currentIndex() < 0) {
        box->setEditable(true);
        box->setEditText(value->text());
    }
    // The cell itself is made read-only; its value now changes only through the box.
    value->setFlags(Qt::ItemIsEnabled);
    FTable->setCellWidget(row, 1, box);
    connect(box, &QComboBox::activated, this, [this, AName, box](int) { SetLater(AName, box->currentText()); });
}

QString TrpxObjectInspector::ValueOf(const QString &AName) const
{
    if (!FObject)
        return QString();
    if (AName == kNameProperty)
        return FObject->Name();
    return rpx::CreatePropertyEditor({FObject}, AName)->GetValue();
}

int TrpxObjectInspector::RowOf(const QString &AName) const
{
    for (int r = 0; r < FTable->rowCount(); ++r)
        if (FTable->item(r, 0)->text().compare(AName, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// The table is filled afresh after a change: not while it reports the edit.
// The edit belongs to the object shown when it was made: an edit committed by
// the click that selects another object still goes to the one edited, if it
// has not been deleted meanwhile.
// A list that takes typed text reports one Enter twice: the value is set (or refused) once.
void TrpxObjectInspector::SetLater(const QString &AName, const QString &AValue)
{
    TrpxComponent *edited = FObject;
    // The key joins the object's address, the name and the value with null characters, so the same
    // edit queued twice is dropped until the first one runs.
    const QString edit = QString::number(quintptr(edited)) + QChar(0) + AName + QChar(0) + AValue;
    if (FQueued.contains(edit))
        return;
    FQueued.insert(edit);
    QMetaObject::invokeMethod(
        this,
        [this, edited, AName, AValue, edit] {
            // The key is removed first, so the same edit made later is queued again.
            FQueued.remove(edit);
            // The object is compared by address only, either against the current object or against
            // ReportObjects.
            if (StillExists(edited))
                SetPropertyOf(edited, AName, AValue);
        },
        Qt::QueuedConnection);
}

bool TrpxObjectInspector::StillExists(const TrpxComponent *AObject) const
{
    if (!AObject)
        return false;
    if (AObject == FObject)
        return true;
    const std::vector<TrpxComponent *> objects = ReportObjects();
    return std::find(objects.begin(), objects.end(), AObject) != objects.end();
}

bool TrpxObjectInspector::SetPropertyValue(const QString &AName, const QString &AValue)
{
    // Without a current object nothing is set and no message is shown.
    return FObject && SetPropertyOf(FObject, AName, AValue);
}

bool TrpxObjectInspector::SetPropertyOf(TrpxComponent *AObject, const QString &AName, const QString &AValue)
{
    bool ok = true;
    try {
        if (AName == kNameProperty) {
            // The report's rule, among the parts of its objects (a cross-tab's templates) too.
            const std::vector<TrpxComponent *> objects = ReportObjects();
            // Compared without case and excluding the object itself, so the object may be renamed
            // to a different case of its own name.
            const bool taken = std::any_of(objects.begin(), objects.end(), [&](const TrpxComponent *o) {
                return o != AObject && o->Name().compare(AValue, Qt::CaseInsensitive) == 0;
            });
            if (const QString fault = rpxNameFault(AValue, taken); !fault.isEmpty())
                throw ERpxError(fault);
            const QString oldName = AObject->Name();
            // The rename stands even when the notice below warns about it.
            AObject->SetName(AValue);
            // Taken; the script still naming the object would stop the next print.
            if (const QString notice = FReport ? rpxRenameNotice(*FReport, oldName, AValue) : QString();
                !notice.isEmpty())
                MessageDlg(notice, mtWarning, mbOK);
        } else {
            rpx::CreatePropertyEditor({AObject}, AName)->SetValue(AValue);
        }
    } catch (const Exception &e) {
        MessageDlg(e.Message, mtError, mbOK);
        ok = false;
    }
    // Runs after a failure too, so the table shows the object's actual value again.
    Refresh();
    if (ok)
        emit Modified();
    return ok;
}
