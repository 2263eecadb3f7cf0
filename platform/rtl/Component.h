#pragma once

#include "platform/rtl/ComponentList.h"
#include "platform/rtl/Object.h"

#include <QHash>
#include <QString>

enum TOperation { opInsert, opRemove };

// Component state flags; ComponentState() returns an or-ed set of them.
enum TComponentStateFlag : unsigned {
    csLoading = 0x1,
    csReading = 0x2,
    csWriting = 0x4,
    csDestroying = 0x8,
    csDesigning = 0x10,
    csFreeNotification = 0x100,
};
using TComponentState = unsigned;

// A component may own other components: an owner frees what it owns when it
// is destroyed. Components that only link to another ask it for a free
// notification and are told (Notification(it, opRemove)) before it goes, so
// they can clear their link.
//
// Components are created with `new TSomething(owner)`; the owner deletes
// them. Deleting an owned component directly is allowed: it leaves its owner
// first. Adding, finding by name and removing an owned component cost the
// same however many the owner holds, and a component going is told only to
// its owner and to those that asked, so that an owner of many (a band of
// printed cells) stays as quick as one of few.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent *owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    TComponent *Owner() const { return FOwner; }

    QString Name() const { return FName; }
    // Raises EComponentError when the owner already has a component of that
    // name (compared without case).
    virtual void SetName(const QString &name);

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    int ComponentCount() const { return FComponents.Count(); }
    // Raises EListError outside 0..ComponentCount()-1.
    TComponent *Components(int index) const;
    // Position in the owner's list, -1 without an owner.
    int ComponentIndex() const;
    // An owned component by name (case-insensitive), nullptr when none.
    TComponent *FindComponent(const QString &name) const;

    // Takes ownership of / releases an owned component; the owner gets
    // Notification(component, opInsert/opRemove).
    // A component given an owner in its constructor is inserted while only
    // its TComponent part exists: opInsert handlers must not downcast it.
    void InsertComponent(TComponent *component);
    void RemoveComponent(TComponent *component);
    // Frees every owned component, last first.
    void DestroyComponents();

    // Asks this component to tell `component` (Notification(this, opRemove))
    // before it is destroyed, whoever owns either. The link goes both ways, so
    // `component` going first also removes it from our list.
    void FreeNotification(TComponent *component);
    void RemoveFreeNotification(TComponent *component);

    TComponentState ComponentState() const { return FState; }
    // True once destruction has begun; callees use it to skip work.
    bool IsDestroying() const { return (FState & csDestroying) != 0; }
    // Marks this component and everything it owns as being destroyed.
    void Destroying();

    // Tells everyone who asked for a free notification, and the owner, that
    // this component is going. The destructor does it too; a subclass whose
    // watchers need the whole object still intact calls it first in its own
    // destructor. Safe to call more than once.
    void BeforeDestruction();

protected:
    // Called on the owner when a component is inserted or removed, and on
    // free-notification subscribers when the component they watch goes: a
    // component that links to another, owned by the same owner or not, asks
    // for a free notification. Overrides clear their links and call the base,
    // which drops the subscription.
    virtual void Notification(TComponent *component, TOperation operation);

    void SetComponentState(TComponentState state) { FState = state; }

private:
    void insertItem(TComponent *component);
    void removeItem(TComponent *component);
    void removeNotification(TComponent *component);
    // The key under which an owner finds a name: names compare without case.
    static QString nameKey(const QString &name) { return name.toCaseFolded(); }

    TComponent *FOwner = nullptr;
    QString FName;
    int FTag = 0;
    TComponentState FState = 0;
    bool FDeparted = false;                   // BeforeDestruction has run
    TComponentList FComponents;               // owned: freed by DestroyComponents
    QHash<QString, TComponent *> FNames;      // the named ones of FComponents by nameKey
    TComponentList FFreeNotifies;             // links both ways, not owned
};
