#pragma once
// The designer's object inspector: the objects of the report in a list, and the
// properties of the chosen one in a table of names and values. A value is typed
// in, or chosen from the list its property editor offers; a value that does not
// fit is refused with the editor's message and the old value shows again.

#include <QSet>
#include <QWidget>

#include <vector>

class QComboBox;
class QTableWidget;
class TrpxComponent;
class TrpxReport;

class TrpxObjectInspector : public QWidget {
    Q_OBJECT
public:
    explicit TrpxObjectInspector(QWidget *AParent = nullptr);

    // The objects offered in the list: every object of the report, and the parts of the
    // objects that hold others.
    void SetReport(TrpxReport *AReport);
    TrpxComponent *Object() const { return FObject; }
    void SetObject(TrpxComponent *AObject);
    // Shows the values again (after the object changed elsewhere).
    void Refresh();
    // Sets a property as the user would; false (after the message) when it was refused.
    bool SetPropertyValue(const QString &AName, const QString &AValue);
    // The row of a property, or -1; the name is in column 0, the value in column 1.
    int RowOf(const QString &AName) const;
    QTableWidget *Table() const { return FTable; }

signals:
    void ObjectChosen(TrpxComponent *AObject);
    void Modified();

private:
    // The report's objects and the parts of those that hold others, in the list's order.
    std::vector<TrpxComponent *> ReportObjects() const;
    void FillObjects();
    void FillProperties();
    void AddRow(const QString &AName);
    QString ValueOf(const QString &AName) const;
    void SetLater(const QString &AName, const QString &AValue);
    bool StillExists(const TrpxComponent *AObject) const;
    bool SetPropertyOf(TrpxComponent *AObject, const QString &AName, const QString &AValue);

    TrpxReport *FReport = nullptr;        // not owned
    TrpxComponent *FObject = nullptr;     // not owned
    std::vector<TrpxComponent *> FObjects; // those of the list, in its order
    QComboBox *FObjectList;
    QTableWidget *FTable;
    bool FFilling = false;
    QSet<QString> FQueued; // edits waiting to be set, one each
};
