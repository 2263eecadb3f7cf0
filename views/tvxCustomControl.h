#pragma once
// Base of the engine's view controls: a listener list of its own (toolbars and report
// objects hear of the view's changes the way views hear of a slice), change counting,
// the Version property; and the drag item that carries fields, measures and values.

#include "engine/tvxComponent.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DragManager.h"

#include <memory>
#include <vector>

class TtvxCustomControl;

// The listener list of a view control; its owner decides who may join.
class TtvxListnersManagerControl : public TtvxListnersManager {
public:
    explicit TtvxListnersManagerControl(TtvxCustomControl *AOwner);
    void AddListner(TComponent *AComponent) override;
    void RemoveListner(TComponent *AComponent) override;

private:
    TtvxCustomControl *FControl;  // the owner, as a control
};

class TtvxCustomControl : public TCustomControl, public ItvxListener {
    Q_OBJECT
public:
    explicit TtvxCustomControl(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxCustomControl() override;

    TtvxListnersManager *ListnersManager() const { return FListnersManager.get(); }
    bool ExecuteAction(TtvxAction *) override { return false; }

    // Hands the alert to the listeners and OnChanged; the alert is freed afterwards.
    virtual void SendChange(std::unique_ptr<TtvxChangeAlert> AChangeAlert);
    virtual void StartChange();
    virtual void ListnerAdded(TComponent *AComponent) {}
    virtual void ListnerRemoved(TComponent *AComponent) {}
    // Default values of the published properties. The base constructor cannot reach an
    // override, so each class whose defaults matter calls it from its own constructor.
    virtual void SetDefaults() {}
    virtual bool AllowAddListner(TComponent *AComponent) { return AComponent != nullptr; }

    QString Version() const { return QStringLiteral("2.1.1"); }
    void SetVersion(const QString &) {}  // stored forms carry it; the value is fixed
    int ChangeCount() const { return FChangeCount; }

    TtvxChanged OnChanged;
    TtvxNotifyEvent OnStartChange;
    TtvxNotifyEvent OnStopChange;

protected:
    friend class TtvxListnersManagerControl;
    std::unique_ptr<TtvxListnersManagerControl> FListnersManager;
    qint32 FChangeCount = 0;
    qint32 FChangeSemaphore = 0;  // while above 0 change starts are not counted
};

// The drag object of the views; descendants carry a field, a measure or a value.
class TtvxCustomDragItem : public TDragControlObject {
public:
    explicit TtvxCustomDragItem(TCustomControl *AControl);
    ~TtvxCustomDragItem() override;

    TDragImageList *GetDragImages() override { return FDragImages.get(); }
    void EndDrag(TObject *Target, int X, int Y) override;
    virtual TObject *GetItem() { return nullptr; }

    void InitDrag(TBitmap *ItemBitmap, TBitmap *ItemMask);
    void EndDragNotification(TCustomControl *AControl);
    bool InDrag() const { return FInDrag; }
    const std::vector<TCustomControl *> &EndDragNotifiers() const { return FEndDragNotifiers; }

    // A control going away leaves every drag item's notifier list.
    static void ControlDestroyed(TCustomControl *AControl);

private:
    std::unique_ptr<TDragImageList> FDragImages;
    bool FInDrag = false;
    bool FShowDragImage = false;
    std::vector<TCustomControl *> FEndDragNotifiers;  // not owned, no duplicates
};
