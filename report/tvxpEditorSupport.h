#pragma once
// What the report objects' editor windows share: the slice they edit (its layout
// saved and put back, a first layout for a slice that has none, the live grid that
// shows it), the lists of sources it may come from, and their registration as
// component editors.

#include "platform/report/ReportRegistry.h"
#include "platform/widgets/Dialogs.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <functional>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class TtvxSlice;
class TrpxReport;
class TtvxpCube;

QByteArray tvxpSliceLayout(TtvxSlice *ASlice);
void tvxpLoadSliceLayout(TtvxSlice *ASlice, const QByteArray &ALayout);
// Cancel's part: loads ALayout, read from AFrom, back into ASlice when that is the same
// slice and it is active; any other slice (an application's chosen since) is left alone,
// and a closed report cube's objects keep their design themselves.
void tvxpRestoreSliceLayout(TtvxSlice *ASlice, const TtvxSlice *AFrom, const QByteArray &ALayout);

// The report cubes of a report and whether each was stored open when an editor window
// showed: the window opens the cube whose objects it shows, and puts every cube back.
class TtvxpShownCubes {
public:
    void Remember(TrpxReport *AReport);
    // The cubes stored open (AOpen) or closed when remembered are so again.
    void Restore(bool AOpen) const;
    // Cancel's part: the cubes open when remembered open again, and so does AObjectCube (the
    // edited object's, may be nullptr) while ARestoreLayout puts its layout back; then the
    // cubes closed when remembered close again, their objects keeping their design.
    void PutBack(TtvxpCube *AObjectCube, const std::function<void()> &ARestoreLayout) const;
    // The window shows ACube no more: it closes when no object reads it; one that another
    // object still reads is again open or closed as it was stored when remembered.
    void Leave(TtvxpCube *ACube) const;

private:
    std::vector<std::pair<TtvxpCube *, bool>> FCubes; // every report cube and its stored Active
};
// Every numeric field becomes a summed measure under its caption, every other field
// goes to the filter page.
void tvxpMakeFirstLayout(TtvxSlice *ASlice);
// Replaces AOld (may be nullptr) on ASheet by a slice grid in the flat look under its
// toolbar, showing ASlice (nothing for nullptr). Returns it.
QWidget *tvxpShowSliceGrid(QWidget *ASheet, QWidget *AOld, TtvxSlice *ASlice);

// Gives an editor window the size it opens with: room for its live grid, chart or
// miniature, or more when its content asks for it.
void tvxpSizeEditor(QDialog *ADialog);

// The bottom rows of an object's editor window: "Cube" and the list of report cubes,
// then ASourceCaption and the list of the other source, with OK and Cancel (closing
// ADialog) on their right. Added to ALayout; the widgets belong to ADialog.
struct TtvxpSourceRows {
    QLabel *CubeL = nullptr;
    QComboBox *CubeCB = nullptr;
    QLabel *SourceL = nullptr;
    QComboBox *SourceCB = nullptr;
    QPushButton *OkB = nullptr, *CancelB = nullptr;
};
TtvxpSourceRows tvxpAddSourceRows(QDialog *ADialog, QBoxLayout *ALayout, const QString &ASourceCaption);

// Fills ABox with the names and AItems with the objects of AEntries, in the same order.
template <class T>
void tvxpFillSourceList(QComboBox &ABox, std::vector<T *> &AItems, const std::vector<std::pair<QString, T *>> &AEntries)
{
    ABox.clear();
    AItems.clear();
    for (const auto &[name, item] : AEntries) {
        ABox.addItem(name);
        AItems.push_back(item);
    }
}

// The position of AItem in AItems; -1 when it is not there.
template <class T>
int tvxpSourceIndex(const std::vector<T *> &AItems, const T *AItem)
{
    for (size_t i = 0; i < AItems.size(); ++i)
        if (AItems[i] == AItem)
            return int(i);
    return -1;
}

// Fills both source lists and selects where the object takes its slice from: the
// provider it follows, else its own cube (the first one when it has none listed).
// The other list is left without a selection; AShowProvider or AShowCube then shows it.
template <class P>
void tvxpSelectSource(QComboBox &ACubeBox, std::vector<TtvxpCube *> &ACubes,
                      const std::vector<std::pair<QString, TtvxpCube *>> &ACubeEntries, QComboBox &AProviderBox,
                      std::vector<P *> &AProviders, const std::vector<std::pair<QString, P *>> &AProviderEntries,
                      const P *AProvider, const TtvxpCube *ACube, const std::function<void()> &AShowProvider,
                      const std::function<void()> &AShowCube)
{
    tvxpFillSourceList(ACubeBox, ACubes, ACubeEntries);
    tvxpFillSourceList(AProviderBox, AProviders, AProviderEntries);
    if (AProvider) {
        AProviderBox.setCurrentIndex(tvxpSourceIndex(AProviders, AProvider));
        ACubeBox.setCurrentIndex(-1);
        AShowProvider();
    } else {
        ACubeBox.setCurrentIndex(ACubes.empty() ? -1 : std::max(0, tvxpSourceIndex(ACubes, ACube)));
        AProviderBox.setCurrentIndex(-1);
        AShowCube();
    }
}

// Registers the component editor of AClassName: a window of class F, owned by the
// designer, edits the object (of class V, handed over by ASet); true when it closed
// with OK.
template <class V, class F>
void tvxpRegisterEditor(const QString &AClassName, void (F::*ASet)(V *))
{
    rpx::RegisterComponentEditor(AClassName, [ASet](TrpxComponent *AObject, QWidget *ADesigner) {
        auto *object = dynamic_cast<V *>(AObject);
        if (!object)
            return false;
        F form(ADesigner);
        (form.*ASet)(object);
        form.FormShow();
        return ExecModal(&form) == QDialog::Accepted;
    });
}
