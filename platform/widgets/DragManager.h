#pragma once
// In-process drag and drop between the program's controls, driven by plain mouse and
// key events (not Qt's drag and drop), so that tests can run a drag with QTest events:
// begin, over (enter / move / leave), drop, end, and cancel with Escape; across windows.

#include "platform/graphics/ImageList.h"
#include "platform/rtl/Object.h"
#include "platform/widgets/DragImageWindow.h"

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <unordered_set>

class TCustomControl;

class TDragObject : public TObject {
public:
    TDragObject();
    ~TDragObject() override;
    virtual TDragImageList *GetDragImages() { return nullptr; }
    // The drag ended over target (nullptr when cancelled or dropped nowhere).
    virtual void EndDrag(TObject *target, int x, int y) {}
    bool AlwaysShowDragImages = false;
};

// A drag object that belongs to a control; the end of its drag is told to that control.
class TDragControlObject : public TDragObject {
public:
    explicit TDragControlObject(TCustomControl *control) : FControl(control) {}
    TCustomControl *Control() const { return FControl; }
    void EndDrag(TObject *target, int x, int y) override;

private:
    TCustomControl *FControl;  // not owned
};

class TDragManager : public QObject {
    Q_OBJECT
public:
    bool Dragging() const { return FObject != nullptr; }
    TDragObject *DragObject() const { return FObject; }
    TCustomControl *Source() const { return FSource; }
    TCustomControl *Target() const { return FTarget; }
    bool Accepted() const { return FAccepted; }
    // The window of the drag image while a drag shows one, else nullptr.
    QWidget *DragImage() const;

    // globalPos: where the cursor stands as the drag begins; the drag image starts there.
    void BeginDrag(TCustomControl *source, TDragObject *object, bool immediate, QPoint globalPos = QCursor::pos());
    // Screen positions; the event filter calls these for mouse moves, releases and Escape.
    void DragTo(QPoint globalPos);
    void Drop(QPoint globalPos);
    void Cancel();

    void ControlCreated(TCustomControl *c);
    void ControlDestroyed(TCustomControl *c);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TCustomControl *controlAt(QPoint globalPos) const;
    void finish(TObject *target, QPoint local);
    void showDragImage(QPoint globalPos);

    TDragObject *FObject = nullptr;  // not owned: the source keeps its drag object
    TCustomControl *FSource = nullptr;
    TCustomControl *FTarget = nullptr;
    bool FAccepted = false;
    std::unordered_set<TCustomControl *> FControls;  // every live control, for hit tests
    QPointer<TDragImageWindow> FImage;                // one per drag that has an image; freed at its end
};

// The process's drag manager, one of the installed process objects.
TDragManager &DragManager();
