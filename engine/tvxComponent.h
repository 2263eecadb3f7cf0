#pragma once

#include "engine/tvxAlerts.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TStream;
class TtvxComponent;

using TtvxChanged = std::function<void(TObject *Sender, TtvxChangeAlert *AChangeAlert)>;
using TtvxNotifyEvent = std::function<void(TObject *Sender)>;

// The components that watch one component. Views provide their own kind.
class TtvxListnersManager : public TObject {
public:
    explicit TtvxListnersManager(TComponent *AOwner) : FOwner(AOwner) {}

    virtual void AddListner(TComponent *AComponent) = 0;
    virtual void RemoveListner(TComponent *AComponent) = 0;

    // Hands the action to every listener in registration order. Listeners
    // added meanwhile wait for the next action; one removed meanwhile is
    // skipped, so delivery never reads past the list nor skips a listener.
    void SendAction(TtvxAction *AAction);

    int Count() const { return int(FListners.size()); }
    int GetCount() const { return Count(); }
    // Raises EListError outside 0..Count-1.
    TComponent *GetListner(int AIndex) const;
    int IndexOf(const TComponent *AComponent) const;

    // The AIndex-th listener that is a T (a class or an interface); nullptr past the last.
    template <class T>
    T *GetListnerByClass(int AIndex) const
    {
        for (TComponent *c : FListners)
            if (auto *t = dynamic_cast<T *>(c)) {
                if (AIndex == 0)
                    return t;
                --AIndex;
            }
        return nullptr;
    }
    template <class T>
    int GetListnerByClassCount() const
    {
        int n = 0;
        for (TComponent *c : FListners)
            if (dynamic_cast<T *>(c))
                ++n;
        return n;
    }
    template <class I>
    I *GetListnerByInterface(int AIndex) const { return GetListnerByClass<I>(AIndex); }
    template <class I>
    int GetListnerByInterfaceCount() const { return GetListnerByClassCount<I>(); }

    // Calls AListnerProc for every listener, last registered first.
    void Listners_Proc(const std::function<void(TComponent *)> &AListnerProc) const;

    TComponent *Owner() const { return FOwner; }

protected:
    TComponent *FOwner;                  // whose listeners these are; not owned
    std::vector<TComponent *> FListners; // the listeners; not owned
};

// The listener list of an engine component.
class TtvxListnersManagerComponent : public TtvxListnersManager {
public:
    explicit TtvxListnersManagerComponent(TtvxComponent *AOwner);
    void AddListner(TComponent *AComponent) override;
    void RemoveListner(TComponent *AComponent) override;
};

// A string list of script lines that stamps its changes. ChangedTick is a
// process-wide change counter rather than a clock, so two changes within the
// same millisecond still differ; 0 means never changed.
class TtvxScriptStringList : public TStringList {
public:
    bool IsChanged() const { return FIsChanged; }
    void SetIsChanged(bool Value) { FIsChanged = Value; }
    quint32 ChangedTick() const { return FChangedTick; }

protected:
    void Changed() override;

private:
    bool FIsChanged = false;
    quint32 FChangedTick = 0;
};

// Base of the engine components that others watch (cube, filter manager, slice).
class TtvxComponent : public TComponent, public ItvxListener {
public:
    explicit TtvxComponent(TComponent *AOwner = nullptr);
    ~TtvxComponent() override;

    // Call at the end of the most derived constructor: a virtual hook cannot
    // reach a descendant while the base is still being built.
    void AfterConstruction() { SetDefaults(); }

    bool ExecuteAction(TtvxAction *Action) override { return false; }

    // Hands the alert to the listeners and OnChanged; it is freed afterwards.
    virtual void SendChange(std::unique_ptr<TtvxChangeAlert> AChangeAlert);
    virtual void StartChange();
    virtual void ListnerAdded(TComponent *AComponent) {}
    virtual void ListnerRemoved(TComponent *AComponent) {}
    virtual TStrings *GetCommonScript() const { return nullptr; }
    virtual QString GetCommonScriptLanguage() const { return QStringLiteral("PascalScript"); }
    virtual TStrings *GetScript() const { return nullptr; }
    virtual QString GetScriptLanguage() const { return FScriptLanguage; }
    virtual void SetCommonScript(TStrings *Value) {}
    virtual void SetCommonScriptLanguage(const QString &Value) {}
    virtual void SetScript(TStrings *Value) {}
    virtual void SetScriptLanguage(const QString &Value) { FScriptLanguage = Value; }
    virtual void SetDefaults() {}
    virtual bool AllowAddListner(TComponent *AComponent) { return AComponent != nullptr; }
    virtual void InitInterpreter() {}
    virtual quint32 GetCommonScriptChangedTick() const { return 0; }

    QString Version() const { return QStringLiteral("2.1.1"); }
    void SetVersion(const QString &) {} // stored forms carry it; the value is fixed

    TtvxListnersManager *ListnersManager() const { return FListnersManager.get(); }
    int ChangeCount() const { return FChangeCount; }
    int ChangeSemaphore() const { return FChangeSemaphore; }

    TtvxChanged OnChanged;
    TtvxNotifyEvent OnStartChange;
    TtvxNotifyEvent OnStopChange;

protected:
    // A listener freed without leaving the list is dropped here, so that no
    // later alert reaches a dead object.
    void Notification(TComponent *AComponent, TOperation Operation) override;

    // The end-of-change protocol shared by the descendants, each with its own
    // pending set: true when this was the outermost end and the caller must now
    // send its alert (then call FinishChange).
    template <class Set>
    bool EndChangeMerge(Set &APending, Set AChanges)
    {
        if (FChangeSemaphore > 0)
            return false;
        APending |= AChanges;
        --FChangeCount;
        if (FChangeCount > 0)
            return false;
        FChangeCount = 0;
        return true;
    }
    // Fires OnStopChange after the outermost end sent its alert.
    void FinishChange();

    std::unique_ptr<TtvxListnersManager> FListnersManager; // owned
    QString FScriptLanguage;
    qint32 FChangeCount = 0;     // depth of the open change; 0 = none
    qint32 FChangeSemaphore = 0; // while > 0 changes are neither started nor ended
};

enum TtvxItemForStoreWithSlice { tvxiss_Groups, tvxiss_Filters, tvxiss_Charts };
using TtvxItemsForStoreWithSlice = TtvxEnumSet<TtvxItemForStoreWithSlice, 3>;

// What the cube and the filter managers know of a slice.
class TtvxAbstractSlice : public TtvxComponent {
public:
    using TtvxComponent::TtvxComponent;

    virtual void InternalSetSelected(int ASelectedMeasure, int ASelectedCol, int ASelectedRow,
                                     int ASelectedColAdditionalTotal, int ASelectedRowAdditionalTotal) = 0;
    virtual void SaveToStream(TStream *ASliceStream, TtvxItemsForStoreWithSlice AStoreItems) = 0;
    virtual bool LoadFromStream(TStream *ASliceStream) = 0;
    virtual bool CubeIsEqual(TObject *ACube) = 0;
    virtual void UpdateDisplayLabel(TObject *ACubeField, const QString &Value) = 0;
    virtual void ClearFilterManager() = 0;
};
