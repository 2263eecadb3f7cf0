#pragma once
// One page of a report in the designer: the paper to scale with its margins, the
// bands stacked in the order they print, each under a caption strip, their objects
// drawn as they print, and the page's non-visual components in a tray below. The
// mouse selects, moves and resizes objects, inserts the palette's class, and hands
// objects that hold others (a cross-tab's templates) the mouse in report units.
// The parts of such a container (the templates, laid out by it) are selected and
// edited like other objects but stay where it puts them; the objects inside them
// move and size within them. An object inserted or moved onto a container goes
// into the part under the mouse when the container takes it.

#include "platform/report/ReportTypes.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

class TrpxBand;
class TrpxComponent;
class TrpxReportPage;
class TrpxView;

class TrpxDesignerPage : public QWidget {
    Q_OBJECT
public:
    explicit TrpxDesignerPage(TrpxReportPage &APage, QWidget *AParent = nullptr);
    // A class's name without its family prefix and "View": "TtvxpCrossView" is "Cross";
    // the palette's caption and the stem of new objects' names.
    static QString ShortClassName(const QString &AClassName);

    TrpxReportPage &Page() const { return FPage; }
    double Scale() const { return FScale; }
    void SetScale(double Value);

    // Where a band's objects are drawn (its area below its caption), in pixels.
    QRectF BandArea(const TrpxBand *ABand) const;
    // A point of the widget in the band's report units (relative to the band).
    QPointF ToBand(const TrpxBand *ABand, QPointF APixel) const;
    // An object's rectangle in pixels; an empty one for an object not shown.
    QRectF ObjectRect(const TrpxComponent *AObject) const;

    TrpxComponent *Selected() const { return FSelected; }
    void Select(TrpxComponent *AObject);
    // Whether the object is on this page: on it, in a band, in the tray or in a container.
    bool Shows(const TrpxComponent *AObject) const;
    // The container view of this page that holds the object (one of its parts or an
    // object inside one), or nullptr.
    TrpxView *ContainerOf(const TrpxComponent *AObject) const;
    // Drops a selection that no longer exists (a template the container freed).
    void ForgetGone();
    // The class the next click inserts; empty for none.
    QString InsertClass() const { return FInsertClass; }
    void SetInsertClass(const QString &Value);
    // A new object of the class at APos (report units of the band): non-visual components go
    // to the page; a view dropped on an object that holds others goes into it when it takes
    // it, else on the band. Selected; returns it.
    TrpxComponent *InsertObject(const QString &AClassName, TrpxBand *ABand, QPointF APos);
    // Removes the selected object unless it may not be deleted.
    void DeleteSelected();

signals:
    void SelectionChanged(TrpxComponent *AObject);
    // An object was added, moved, resized or changed by the mouse.
    void Modified();
    // A double click on an object.
    void EditRequested(TrpxComponent *AObject);
    // The selected object sized itself while it was drawn (a cross-tab fits its table).
    void SelectedResized();

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    struct TBandPlace {
        TrpxBand *Band;
        QRectF Caption, Area;
    };
    enum TDrag { dgNone, dgMove, dgSize, dgContainer };

    void Relayout();
    QRectF PaperRect() const;
    const TBandPlace *PlaceOf(const TrpxBand *ABand) const;
    const TBandPlace *BandAt(QPointF APixel) const;
    TrpxView *ViewAt(const TBandPlace &APlace, QPointF APixel) const;
    // The innermost part of a container under the point (a template or an object in one), or nullptr.
    TrpxView *PartAt(const TrpxView *AContainer, QPointF APixel) const;
    // A container's own part: placed by the container, never moved or sized by the mouse.
    bool IsFixedPart(const TrpxComponent *AObject) const;
    // A view of a band put into the part of a container under the point; false when none takes it.
    bool DropOnContainer(TrpxView *AView, QPointF APixel);
    TrpxComponent *TrayItemAt(QPointF APixel) const;
    // The handle (0..7, clockwise from the top-left corner) of the selected view under the point, or -1.
    int HandleAt(QPointF APixel) const;
    std::vector<QRectF> Handles(const QRectF &ARect) const;
    // Container objects take points in page report units (their band's position added).
    QPointF ToContainer(const TrpxView *AView, QPointF APixel) const;
    void DrawBand(QPainter &APainter, const TBandPlace &APlace) const;
    void DrawTray(QPainter &APainter) const;
    void DrawSelection(QPainter &APainter) const;
    void DragTo(QPointF APixel);
    void HoverAt(QPointF APixel);
    QString NewName(const QString &AClassName) const;

    TrpxReportPage &FPage;
    double FScale = 1;
    std::vector<TBandPlace> FPlaces;
    std::vector<std::pair<TrpxComponent *, QRectF>> FTray; // non-visual components and their boxes
    TrpxComponent *FSelected = nullptr;                    // not owned
    QString FInsertClass;
    TDrag FDrag = dgNone;
    int FHandle = -1;
    QPointF FPressPoint;  // where the drag started, in pixels
    QRectF FPressBounds;  // the dragged view's bounds then, in report units
};
