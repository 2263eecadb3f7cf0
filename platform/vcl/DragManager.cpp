/*
 * Runs drag and drop between this program's controls without the system's drag support. One
 * process-wide TDragManager knows every live control. BeginDrag records the drag object and source
 * and installs an application event filter, which turns mouse moves into DragTo, the release into
 * Drop and Escape into Cancel, while swallowing other presses. DragTo finds the control under the
 * pointer and sends it enter, move and leave notices. finish clears all drag state before telling
 * the drag object where the drag ended.
 */
#include "platform/vcl/DragManager.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/DragImageWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TDragObject::TDragObject() = default;

TDragObject::~TDragObject()
{
    // A drag object freed while its drag runs ends that drag, so the manager is not left holding
    // it.
    if (DragManager().DragObject() == this)
        DragManager().Cancel();
}

void TDragControlObject::EndDrag(TObject *target, int x, int y)
{
    if (m_control)
        m_control->DoEndDrag(target, x, y);
}

TDragManager &DragManager()
{
    static TDragManager *manager = new TDragManager;  // lives for the process
    return *manager;
}

void TDragManager::ControlCreated(TCustomControl *c)
{
    m_controls.insert(c);
}

void TDragManager::ControlDestroyed(TCustomControl *c)
{
    m_controls.erase(c);
    // The target is forgotten without a leave notice, since it is being destroyed.
    if (c == m_target)
        m_target = nullptr;
    // The source is cleared before Cancel so that finish does not reset the cursor of a control
    // that is going away.
    if (c == m_source) {
        m_source = nullptr;
        Cancel();
    }
}

QWidget *TDragManager::DragImage() const
{
    return m_image;
}

void TDragManager::BeginDrag(TCustomControl *source, TDragObject *object, bool, QPoint globalPos)
{
    // Only one drag runs at a time; a BeginDrag during a drag, or one with no object, is ignored.
    if (m_object || !object)
        return;
    m_object = object;
    m_source = source;
    m_target = nullptr;
    m_accepted = false;
    // Filtering the whole application lets the drag follow the mouse over any widget, not just the
    // source.
    qApp->installEventFilter(this);
    if (source)
        source->setCursor(CursorFor(crDrag));
    showDragImage(globalPos);
}

// The first picture of the drag object's image list floats beside the cursor until the drag ends.
void TDragManager::showDragImage(QPoint globalPos)
{
    TDragImageList *images = m_object->GetDragImages();
    // No window is made unless the object asks for one and has at least one image.
    if (!m_object->AlwaysShowDragImages || !images || images->Count() == 0)
        return;
    m_image = new TDragImageWindow;
    m_image->SetImage(images->GetImage(0));
    m_image->FollowCursor(globalPos);
    m_image->show();
}

TCustomControl *TDragManager::controlAt(QPoint globalPos) const
{
    // The deepest visible control under the point: a child lies inside its parent.
    TCustomControl *best = nullptr;
    for (TCustomControl *c : m_controls) {
        if (!c->isVisible())
            continue;
        const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
        if (!r.contains(globalPos))
            continue;
        // A control replaces the current best only when it lies inside it, so the innermost of
        // nested controls wins. Of two unrelated controls under the point, the one met first
        // stays.
        if (!best || best->isAncestorOf(c))
            best = c;
    }
    return best;
}

void TDragManager::DragTo(QPoint globalPos)
{
    if (!m_object)
        return;
    TCustomControl *over = controlAt(globalPos);
    // On a change of target the old one gets dsDragLeave, and its answer is ignored. The new one
    // gets dsDragEnter, and its answer becomes the acceptance. Staying over the same control sends
    // dsDragMove instead.
    if (over != m_target) {
        if (m_target) {
            const QPoint p = m_target->mapFromGlobal(globalPos);
            bool accept = false;
            m_target->DragOver(m_object, p.x(), p.y(), dsDragLeave, accept);
        }
        m_target = over;
        m_accepted = false;
        if (m_target) {
            const QPoint p = m_target->mapFromGlobal(globalPos);
            bool accept = false;
            m_target->DragOver(m_object, p.x(), p.y(), dsDragEnter, accept);
            m_accepted = accept;
        }
    } else if (m_target) {
        const QPoint p = m_target->mapFromGlobal(globalPos);
        bool accept = false;
        m_target->DragOver(m_object, p.x(), p.y(), dsDragMove, accept);
        m_accepted = accept;
    }
    // The source shows the no-drop cursor whenever the current target has not accepted.
    if (m_source)
        m_source->setCursor(CursorFor(m_accepted ? crDrag : crNoDrop));
    if (m_image)
        m_image->FollowCursor(globalPos);
}

void TDragManager::Drop(QPoint globalPos)
{
    if (!m_object)
        return;
    // Updating first makes the acceptance reflect the release point itself.
    DragTo(globalPos);
    // An unaccepted drop counts as a drop on nothing: no DragDrop is sent, and EndDrag gets a null
    // target at (0, 0).
    TCustomControl *target = m_accepted ? m_target : nullptr;
    const QPoint p = target ? target->mapFromGlobal(globalPos) : QPoint();
    if (target)
        target->DragDrop(m_object, p.x(), p.y());
    finish(target, p);
}

void TDragManager::Cancel()
{
    if (!m_object)
        return;
    if (m_target) {
        bool accept = false;
        // Cancel has no pointer position, so the leave notice carries (0, 0).
        m_target->DragOver(m_object, 0, 0, dsDragLeave, accept);
    }
    finish(nullptr, QPoint());
}

void TDragManager::finish(TObject *target, QPoint local)
{
    TDragObject *object = m_object;
    TCustomControl *source = m_source;
    // State is cleared and the filter removed before EndDrag, so code called from EndDrag sees no
    // running drag and may begin a new one.
    m_object = nullptr;
    m_source = nullptr;
    m_target = nullptr;
    m_accepted = false;
    qApp->removeEventFilter(this);
    if (m_image) {
        m_image->hide();
        // Deletion waits for the event loop rather than happening inside the event being handled.
        m_image->deleteLater();
        m_image = nullptr;
    }
    if (source)
        source->setCursor(CursorFor(source->Cursor()));
    object->EndDrag(target, local.x(), local.y());
}

bool TDragManager::eventFilter(QObject *watched, QEvent *event)
{
    // With no drag running, or for non-widget receivers, events pass untouched.
    if (!m_object || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        DragTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        // Returning true keeps the mouse event from the widgets while a drag runs.
        return true;
    case QEvent::MouseButtonRelease:
        Drop(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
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
