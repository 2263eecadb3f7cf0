#pragma once
// The column chooser of the raw-records grid: a drop-down panel with the cube's field
// tree, a check box per field, and an OK / Cancel footer with a size grip. OK, Enter or a
// press outside the panel accept the checks; Cancel or Escape leave them. The panel
// frees itself once it has closed.

#include <QWidget>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TtvxCube;
class TtvxCommonField;

class TtvxCubeColumnChooser : public QWidget {
public:
    explicit TtvxCubeColumnChooser(QWidget *AParent);
    ~TtvxCubeColumnChooser() override;

    // Fills one check node per field of the cube's field tree, depth first, all checked.
    void SetCube(TtvxCube *ACube);
    int NodeCount() const { return int(FNodes.size()); }
    TtvxCommonField *NodeField(int AIndex) const;
    bool Checked(int AIndex) const;
    void SetChecked(int AIndex, bool AChecked);

    // Shows the panel with its top-left corner at a screen point.
    void PopupAt(QPoint AGlobal);
    // Ends the panel: OnCloseUp with the answer, then hide and free later.
    void CloseUp(bool AAccept);
    bool Closed() const { return FClosed; }

    std::function<void(TtvxCubeColumnChooser *Sender, bool AAccepted)> OnCloseUp;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

private:
    QTreeWidget *FTree;                     // owned by the widget
    std::vector<QTreeWidgetItem *> FNodes;  // depth first; owned by the tree
    bool FClosed = false;
};
