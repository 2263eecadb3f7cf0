#pragma once
// The objects of a report: pages, bands, memos, pictures and the program's own
// report objects all derive from TrpxComponent. An object owns the objects placed
// on it (a page its bands, a band its memos, a memo the objects dropped into it)
// through the component ownership of the run-time library.

#include "platform/report/PropFiler.h"
#include "platform/report/ReportTypes.h"

#include "platform/rtl/Component.h"

#include <QRectF>

class QPainter;
class TrpxReport;
class TrpxReportPage;

// The most characters the name of a report object holds.
constexpr int rpxMaxNameLength = 256;

// Why AName cannot name an object of a report, in Spanish; empty when it can. A name holds
// no control character or non-character (rpxCharacterFault), is not blank, holds at most
// rpxMaxNameLength characters and is no other object's of the report (ATaken), compared
// without regard to case. The designer's inspector, the report reader and SetName ask it
// alike.
QString rpxNameFault(const QString &AName, bool ATaken);

class TrpxComponent : public TComponent {
public:
    explicit TrpxComponent(TComponent *AOwner = nullptr);

    // The class name under which the object is registered (and stored in report files).
    QString ClassName() const override = 0;
    // A name that rpxNameFault refuses for an object of a report raises ERpxError, and the
    // object keeps the one it has. The empty name leaves an object unnamed, as it was made;
    // an object outside a report (a cross-tab's template) takes any name.
    void SetName(const QString &AName) override;

    // The object it lies on (its owner), when that is a report object.
    TrpxComponent *Parent() const;
    void SetParent(TrpxComponent *AParent);
    int ObjectCount() const;
    TrpxComponent *Object(int AIndex) const;
    // Every report object below this one, depth first, parents before their children.
    void AllObjects(std::vector<TrpxComponent *> &AList) const;
    // The report and the page the object lies in, or nullptr.
    TrpxReport *Report() const;
    TrpxReportPage *Page() const;

    // Stored properties and binary values (PropFiler.h); overrides call the base first.
    virtual void DefineProperties(TrpxPropFiler &AFiler);
    // After the whole report file is read.
    virtual void Loaded() {}
    virtual QString GetDescription() const { return ClassName(); }
    // Raises ERpxError when an object that lies on this one (AChild) may not take ATag;
    // any tag is taken by default.
    virtual void CheckChildTag(const TrpxComponent &AChild, int ATag) const {}
    // Copies the stored properties of another object of the same kind (not the name).
    void Assign(const TPersistent *Source) override;
};

// A visual object: position and size in report units, relative to its parent.
class TrpxView : public TrpxComponent {
public:
    explicit TrpxView(TComponent *AOwner = nullptr);

    double Left() const { return FLeft; }
    double Top() const { return FTop; }
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    // Each refuses a value outside rpxPositions with ERpxError and keeps the one it has.
    virtual void SetLeft(double Value) { rpxPositions.Store(QStringLiteral("Left"), FLeft, Value); }
    virtual void SetTop(double Value) { rpxPositions.Store(QStringLiteral("Top"), FTop, Value); }
    virtual void SetWidth(double Value) { rpxPositions.Store(QStringLiteral("Width"), FWidth, Value); }
    virtual void SetHeight(double Value) { rpxPositions.Store(QStringLiteral("Height"), FHeight, Value); }
    void SetBounds(double ALeft, double ATop, double AWidth, double AHeight);
    QRectF BoundsRect() const { return QRectF(FLeft, FTop, FWidth, FHeight); }
    // The band edges the view keeps its place against (TrpxAnchor, or-ed).
    int Anchors() const { return FAnchors; }
    // Refuses a value outside rpxAnchors with ERpxError, keeping the anchors it has.
    void SetAnchors(int Value) { rpxAnchors.Store(QStringLiteral("Anchors"), FAnchors, Value); }
    // Position on the page: the sum over the views it lies in.
    double AbsLeft() const;
    double AbsTop() const;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // The frame's sides may be changed in place; a whole frame goes through SetFrame, which
    // refuses one that TrpxFrame::Check refuses with ERpxError and keeps the frame it has.
    TrpxFrame &Frame() { return FFrame; }
    const TrpxFrame &Frame() const { return FFrame; }
    void SetFrame(const TrpxFrame &Value);
    int Restrictions() const { return FRestrictions; }
    void SetRestrictions(int Value) { FRestrictions = Value; }
    // Objects that hold other objects in the designer (a cross-tab's templates).
    bool IsContainer() const { return FContainer; }
    // Name of a script procedure run before the object prints; kept for the designer.
    QString OnBeforePrint() const { return FOnBeforePrint; }
    void SetOnBeforePrint(const QString &Value) { FOnBeforePrint = Value; }

    // --- preparing a report ---
    virtual void BeforeStartReport() {}
    // Fills the object before it is shown; objects that print through the engine do it here.
    virtual void GetData() {}
    // Whether the object lays out its own output on the pages in GetData (a cross-tab): the
    // engine starts it where its band places it and learns where it ends from KeepBelow, and
    // never prints its box.
    virtual bool PrintsThroughEngine() const { return false; }
    virtual void AfterPrint() {}
    // Hands the preview the objects that prepared copies refer to (nothing by default).
    virtual void AddSourceObjects() {}

    // Draws the object at (OffsetX + Left × ScaleX, OffsetY + Top × ScaleY).
    virtual void Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY);

    // --- designer ---
    virtual bool ContainerAdd(TrpxComponent *AObj) { return false; }
    virtual bool ContainerMouseDown(double AX, double AY) { return false; }
    virtual void ContainerMouseMove(double AX, double AY) {}
    virtual void ContainerMouseUp(double AX, double AY) {}
    virtual std::vector<TrpxView *> GetContainerObjects() const { return {}; }
    // Every part the object holds, drawn or not (a template made invisible too): what the
    // designer's inspector offers, so that each part's values can be set back.
    virtual std::vector<TrpxView *> GetContainerParts() const { return GetContainerObjects(); }
    // The cursor the designer shows after a ContainerMouseMove without the button down:
    // 0 normal, 1 splitting columns (over a vertical line), 2 splitting rows.
    virtual int DesignCursor() const { return 0; }

    void DefineProperties(TrpxPropFiler &AFiler) override;

protected:
    // Fills the background and draws the frame of the rectangle the object covers.
    void DrawBackground(QPainter &APainter, const QRectF &ARect) const;
    void DrawFrame(QPainter &APainter, const QRectF &ARect, double AScale) const;
    void SetContainer(bool Value) { FContainer = Value; }

private:
    double FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    int FAnchors = akLeft;
    bool FVisible = true;
    TColor FColor = clNone; // no fill
    TrpxFrame FFrame;
    int FRestrictions = 0;
    bool FContainer = false;
    QString FOnBeforePrint;
};

// A non-visual component placed on a report page (a data source, a cube).
class TrpxDialogComponent : public TrpxComponent {
public:
    using TrpxComponent::TrpxComponent;
};
