#pragma once
// The marker components of the two report add-ins, the cross-tab's and the
// chart's: the newest one of each kind is the current one, and the one it
// replaced becomes current again when it goes.

#include "platform/rtl/Component.h"

template <class T>
class TtvxpComponentsMarker : public TComponent {
public:
    explicit TtvxpComponentsMarker(TComponent *AOwner = nullptr) : TComponent(AOwner), FOldComponents(FCurrent)
    {
        FCurrent = this;
    }
    ~TtvxpComponentsMarker() override
    {
        if (FCurrent == this)
            FCurrent = FOldComponents;
    }

    QString Version() const { return QStringLiteral("2.1.1"); }
    QString Description() const { return QStringLiteral("Tavren 2"); }
    // The current marker of this kind, or nullptr.
    static T *Current() { return static_cast<T *>(FCurrent); }

private:
    TtvxpComponentsMarker *FOldComponents; // the marker that was current before this one
    static inline TtvxpComponentsMarker *FCurrent = nullptr;
};

class TtvxpComponents : public TtvxpComponentsMarker<TtvxpComponents> {
public:
    using TtvxpComponentsMarker::TtvxpComponentsMarker;
};

class TtvxpChartComponents : public TtvxpComponentsMarker<TtvxpChartComponents> {
public:
    using TtvxpComponentsMarker::TtvxpComponentsMarker;
};
