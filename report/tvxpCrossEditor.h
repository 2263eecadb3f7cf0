#pragma once
// The cross-tab's editor window: the slice's layout in a live grid, the source (a report cube or an application grid
// provider), the print options, the size style, a miniature of the templates, and named colour styles kept in
// "crossstyles.xml". It changes the object at once; Cancel puts back only the source and the layout the object had when
// the window opened. It opens the report cube whose design it shows, and closes it again when it closes.

#include "report/tvxpEditorSupport.h"

#include "platform/report/StyleSheet.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QWidget;
class TtvxSlice;
class TtvxpCrossView;
class TtvxpCube;
class TtvxpSliceGridProvider;

class TtvxpCrossEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TtvxpCrossEditorForm(QWidget *AOwner = nullptr);
    ~TtvxpCrossEditorForm() override;

    void SetCross(TtvxpCrossView *Value);
    // --- the window's handlers, callable as the user's actions ---
    void FormShow();
    void CubeCBClick(bool AFromUser = true);
    void GridCBClick(bool AFromUser = true);
    void CBClick();
    void ApplyStyleNamed(const QString &AName);
    // Saves the object's look as the named style (an empty name does nothing); a name the
    // style file cannot hold is refused with a message.
    void SaveStyle(const QString &AName);
    void SaveStyleMIClick();
    void FormHide();
    // Fills the paint box with the window colour and draws the templates on it.
    void PaintBoxPaint(QPainter &APainter);

    QComboBox *CubeCB = nullptr, *GridCB = nullptr, *AutoSizeCB = nullptr;
    QCheckBox *NamesCB = nullptr, *ColumnHeaderCB = nullptr, *RepeatColumnCB = nullptr, *RowHeaderCB = nullptr,
              *RepeatRowCB = nullptr, *BorderCB = nullptr, *DownAcrossCB = nullptr;
    QMenu *StylePopup = nullptr;
    QScrollArea *Box = nullptr;
    QWidget *PaintBox = nullptr;
    const TrpxStyles &StyleSheet() const { return FStyleSheet; }

private:
    void BuildStyleMenu();
    // Sizes the paint box to the table of templates and repaints it.
    void RepaintMiniature();
    void ShowSlice(TtvxSlice *ASlice);
    TtvxSlice *EditedSlice() const;
    // Cancel: the object goes back to the source it had when the window opened.
    void RestoreSource();

    TtvxpCrossView *FCross = nullptr;
    TrpxStyles FStyleSheet;
    QByteArray FOldSlice;      // the layout when the window opened
    bool FHasOldSlice = false;
    TtvxSlice *FOldSliceOf = nullptr;                // the slice FOldSlice was read from
    TtvxpCube *FOpenCube = nullptr;                  // the source when the window opened: a report cube,
    TtvxpSliceGridProvider *FOpenProvider = nullptr; // an application grid,
    QString FOpenProviderName;                       // or the name of one not found
    TtvxpShownCubes FShownCubes;                     // opened and closed again as they were when shown
    bool FUpdating = false;
    QTabWidget *PageControl1 = nullptr;
    QWidget *StructureSheet = nullptr, *GridHolder = nullptr;
    QLabel *CubeL = nullptr;
    std::vector<TtvxpCube *> FCubes;
    std::vector<TtvxpSliceGridProvider *> FProviders;
};
