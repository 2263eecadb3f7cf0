/*
 * Runs one drag at a time across the registered controls. BeginDrag stores the drag object and
 * source and installs an application-wide event filter. From then on, mouse moves go to DragTo, a
 * release goes to Drop and Escape goes to Cancel. DragTo finds the deepest visible control under
 * the cursor and sends it leave, enter or move notices, recording whether it accepts. Every ending
 * passes through finish, which resets the state before calling EndDrag.
 */
#include "platform/widgets/DragManager.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/DragImageWindow.h"

#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TDragObject::TDragObject() = default;

TDragObject::~TDragObject()
{
    // Deleting the object that the running drag carries cancels that drag, so the manager keeps no
    // pointer to it.
    TDragManager *manager = TProcessObjects::Find<TDragManager>();
    if (manager && manager->DragObject() == this)
        manager->Cancel();
}

void TDragControlObject::EndDrag(TObject *target, int x, int y)
{
    if (FControl)
        FControl->DoEndDrag(target, x, y);
}

TDragManager &DragManager()
{
    return TProcessObjects::Get<TDragManager>();
}

void TDragManager::ControlCreated(TCustomControl *c)
{
    FControls.insert(c);
}

void TDragManager::ControlDestroyed(TCustomControl *c)
{
    FControls.erase(c);
    if (c == FTarget)
        FTarget = nullptr;
    // Losing the source ends the drag; FSource is cleared first so finish leaves alone the cursor
    // of a control being destroyed.
    if (c == FSource) {
        FSource = nullptr;
        Cancel();
    }
}

QWidget *TDragManager::DragImage() const
{
    return FImage;
}

void TDragManager::BeginDrag(TCustomControl *source, TDragObject *object, bool, QPoint globalPos)
{
    // A BeginDrag while another drag runs, or one without an object, is ignored.
    if (FObject || !object)
        return;
    FObject = object;
    FSource = source;
    FTarget = nullptr;
    FAccepted = false;
    // Filtering at application level catches every widget's mouse and key events, wherever the
    // cursor goes.
    qApp->installEventFilter(this);
    if (source)
        source->setCursor(CursorFor(crDrag));
    showDragImage(globalPos);
}

// The first picture of the drag object's image list floats beside the cursor until the drag ends.
void TDragManager::showDragImage(QPoint globalPos)
{
    TDragImageList *images = FObject->GetDragImages();
    if (!FObject->AlwaysShowDragImages || !images || images->Count() == 0)
        return;
    FImage = new TDragImageWindow;
    FImage->SetImage(images->GetImage(0));
    FImage->FollowCursor(globalPos);
    FImage->show();
}

TCustomControl *TDragManager::controlAt(QPoint globalPos) const
{
    // The deepest visible control under the point: a child lies inside its parent.
    TCustomControl *best = nullptr;
    for (TCustomControl *c : FControls) {
        if (!c->isVisible())
            continue;
        const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
        if (!r.contains(globalPos))
            continue;
        // A later control replaces the best one only when it lies inside it; of two overlapping
        // siblings, the one found first stays.
        if (!best || best->isAncestorOf(c))
            best = c;
    }
    return best;
}

void TDragManager::DragTo(QPoint globalPos)
{
    if (!FObject)
        return;
    TCustomControl *over = controlAt(globalPos);
    // Moving onto another control, or onto none, sends dsDragLeave to the old target and
    // dsDragEnter to the new one, whose answer sets acceptance.
    if (over != FTarget) {
        if (FTarget) {
            const QPoint p = FTarget->mapFromGlobal(globalPos);
            bool accept = false;
            FTarget->DragOver(FObject, p.x(), p.y(), dsDragLeave, accept);
        }
        FTarget = over;
        FAccepted = false;
        if (FTarget) {
            const QPoint p = FTarget->mapFromGlobal(globalPos);
            bool accept = false;
            FTarget->DragOver(FObject, p.x(), p.y(), dsDragEnter, accept);
            FAccepted = accept;
        }
    } else if (FTarget) {
        const QPoint p = FTarget->mapFromGlobal(globalPos);
        bool accept = false;
        FTarget->DragOver(FObject, p.x(), p.y(), dsDragMove, accept);
        FAccepted = accept;
    }
    if (FSource)
        FSource->setCursor(CursorFor(FAccepted ? crDrag : crNoDrop));
    if (FImage)
        FImage->FollowCursor(globalPos);
}

void TDragManager::Drop(QPoint globalPos)
{
    if (!FObject)
        return;
    DragTo(globalPos);
    // DragTo first brings target and acceptance up to the drop point; a refusing target gets no
    // DragDrop, and EndDrag sees no target.
    TCustomControl *target = FAccepted ? FTarget : nullptr;
    const QPoint p = target ? target->mapFromGlobal(globalPos) : QPoint();
    if (target)
        target->DragDrop(FObject, p.x(), p.y());
    finish(target, p);
}

void TDragManager::Cancel()
{
    if (!FObject)
        return;
    if (FTarget) {
        bool accept = false;
        FTarget->DragOver(FObject, 0, 0, dsDragLeave, accept);
    }
    finish(nullptr, QPoint());
}

void TDragManager::finish(TObject *target, QPoint local)
{
    TDragObject *object = FObject;
    TCustomControl *source = FSource;
    // The drag state is cleared and the filter removed before EndDrag, so a handler that starts
    // another drag finds the manager idle.
    FObject = nullptr;
    FSource = nullptr;
    FTarget = nullptr;
    FAccepted = false;
    qApp->removeEventFilter(this);
    if (FImage) {
        FImage->hide();
        FImage->deleteLater();
        FImage = nullptr;
    }
    if (source)
        source->setCursor(CursorFor(source->Cursor()));
    object->EndDrag(target, local.x(), local.y());
}

bool TDragManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!FObject || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        DragTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        Drop(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    // Presses are swallowed so that no control reacts to clicks during the drag.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            Cancel();
            return true;
        }
        return false;
    default:
        return false;
    }
}
