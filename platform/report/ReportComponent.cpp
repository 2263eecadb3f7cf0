/*
 * Holds the rules for naming report objects, the walk through the object tree, property copying
 * and the drawing shared by all report views. rpxNameFault checks a name against a fixed sequence
 * of rules and returns the first refusal, and SetName applies it to objects inside a report.
 * Parent and child links reuse the run-time library's component ownership: SetParent moves an
 * object between owners' lists, while Report and Page walk up the owner chain. Assign copies one
 * object's stored properties into another through DefineProperties. Views validate positions and
 * frames before storing them, and draw their background first and then their frame.
 */
#include "platform/report/ReportComponent.h"

#include "platform/report/MapFiler.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QPainter>

// --- names ---

QString rpxNameFault(const QString &AName, bool ATaken)
{
    // The character check comes first, so a name that holds a control character gets that message
    // even if it is also blank or too long.
    if (const QString fault = rpxCharacterFault(QStringLiteral("Name"), AName, true); !fault.isEmpty())
        return fault;
    // Trimming makes a name of spaces only, such as "   ", count as blank.
    if (AName.trimmed().isEmpty())
        return QStringLiteral("La propiedad Name no acepta '%1': un objeto del reporte necesita un nombre que no esté "
                              "en blanco.")
            .arg(AName);
    // Length is QString::size, counted in UTF-16 code units: a name of 257 units is refused.
    if (AName.size() > rpxMaxNameLength)
        return QStringLiteral("La propiedad Name no acepta un nombre de %1 caracteres: un nombre tiene a lo sumo %2 "
                              "caracteres.")
            .arg(AName.size())
            .arg(rpxMaxNameLength);
    // This function looks nothing up; whether the name is taken is decided by the caller.
    if (ATaken)
        return QStringLiteral("La propiedad Name no acepta '%1': otro objeto del reporte ya se llama así (sin "
                              "distinguir mayúsculas de minúsculas).")
            .arg(AName);
    return QString();
}

// --- components ---

TrpxComponent::TrpxComponent(TComponent *AOwner) : TComponent(AOwner) {}

void TrpxComponent::SetName(const QString &AName)
{
    // An empty name or the same name again skips every check, so neither can throw. A report
    // renaming itself (report == this) is not checked either.
    if (!AName.isEmpty() && AName != Name())
        if (const TrpxReport *report = Report(); report && report != this) {
            // While a report file is read, its reader tells the names apart.
            const TrpxComponent *other = report->Reading() ? nullptr : report->FindObject(AName);
            // FindObject ignores case, so renaming "Memo1" to "MEMO1" finds this very object,
            // which must not count as taken.
            if (const QString fault = rpxNameFault(AName, other && other != this); !fault.isEmpty())
                throw ERpxError(fault);
        }
    // Reached only when no fault was thrown, so a refused name leaves the old one in place.
    TComponent::SetName(AName);
}

TrpxComponent *TrpxComponent::Parent() const
{
    // nullptr when there is no owner or the owner is not a report object.
    return dynamic_cast<TrpxComponent *>(Owner());
}

void TrpxComponent::SetParent(TrpxComponent *AParent)
{
    if (Owner() == AParent)
        return;
    // The object leaves its old owner's list before joining the new one; SetParent(nullptr) leaves
    // it without an owner.
    if (Owner())
        Owner()->RemoveComponent(this);
    if (AParent)
        AParent->InsertComponent(this);
}

int TrpxComponent::ObjectCount() const
{
    return ComponentCount();
}

TrpxComponent *TrpxComponent::Object(int AIndex) const
{
    return dynamic_cast<TrpxComponent *>(Components(AIndex));
}

void TrpxComponent::AllObjects(std::vector<TrpxComponent *> &AList) const
{
    // A child that is not a report object is skipped together with everything it owns.
    for (int i = 0; i < ObjectCount(); ++i)
        if (TrpxComponent *o = Object(i)) {
            AList.push_back(o);
            // Recursing before the next sibling gives depth-first order: a band B holding memo M,
            // followed by band C, yields [B, M, C].
            o->AllObjects(AList);
        }
}

TrpxReport *TrpxComponent::Report() const
{
    // The walk starts at this, so a report returns itself.
    for (TComponent *c = const_cast<TrpxComponent *>(this); c; c = c->Owner())
        if (auto *r = dynamic_cast<TrpxReport *>(c))
            return r;
    return nullptr;
}

TrpxReportPage *TrpxComponent::Page() const
{
    // The walk starts at the owner, so a page never returns itself.
    for (TComponent *c = Owner(); c; c = c->Owner())
        if (auto *p = dynamic_cast<TrpxReportPage *>(c))
            return p;
    return nullptr;
}

void TrpxComponent::DefineProperties(TrpxPropFiler &AFiler)
{
    AFiler.Integer(QStringLiteral("Tag"), [this] { return Tag(); }, [this](int v) {
        // The parent may refuse the tag by throwing before SetTag runs, both in the inspector and
        // when a file is read.
        if (const TrpxComponent *parent = Parent())
            parent->CheckChildTag(*this, v);
        SetTag(v);
    });
}

void TrpxComponent::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TrpxComponent *>(Source);
    // The class names must match, so an object of a derived class is sent to AssignError even
    // though the cast succeeds.
    if (!src || src->ClassName() != ClassName())
        AssignError(Source);
    TrpxMapFiler::TextMap texts;
    TrpxMapFiler::BinaryMap binaries;
    // The source writes its properties into the two maps, and this object then reads them back
    // through its own DefineProperties. The name is not among the filed properties, so it is not
    // copied.
    TrpxMapFiler out(false, texts, binaries);
    const_cast<TrpxComponent *>(src)->DefineProperties(out);
    TrpxMapFiler in(true, texts, binaries);
    DefineProperties(in);
}

// --- views ---

TrpxView::TrpxView(TComponent *AOwner) : TrpxComponent(AOwner) {}

void TrpxView::SetFrame(const TrpxFrame &Value)
{
    // The frame is checked before it is stored, so a refused frame leaves the old one in place.
    Value.Check(QStringLiteral("Frame"));
    FFrame = Value;
}

void TrpxView::SetBounds(double ALeft, double ATop, double AWidth, double AHeight)
{
    // All four are checked before any is taken: a refused one leaves the others as they were.
    rpxPositions.Check(QStringLiteral("Left"), ALeft);
    rpxPositions.Check(QStringLiteral("Top"), ATop);
    rpxPositions.Check(QStringLiteral("Width"), AWidth);
    rpxPositions.Check(QStringLiteral("Height"), AHeight);
    SetLeft(ALeft);
    SetTop(ATop);
    SetWidth(AWidth);
    SetHeight(AHeight);
}

double TrpxView::AbsLeft() const
{
    // Adds the Left of each owner that is a view and stops at the first owner that is not: a memo
    // at 10 in a band at 20 gives 30.
    double x = FLeft;
    for (auto *p = dynamic_cast<TrpxView *>(Owner()); p; p = dynamic_cast<TrpxView *>(p->Owner()))
        x += p->Left();
    return x;
}

double TrpxView::AbsTop() const
{
    double y = FTop;
    for (auto *p = dynamic_cast<TrpxView *>(Owner()); p; p = dynamic_cast<TrpxView *>(p->Owner()))
        y += p->Top();
    return y;
}

void TrpxView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxComponent::DefineProperties(AFiler);
    AFiler.Double(QStringLiteral("Left"), [this] { return Left(); }, [this](double v) { SetLeft(v); });
    AFiler.Double(QStringLiteral("Top"), [this] { return Top(); }, [this](double v) { SetTop(v); });
    AFiler.Double(QStringLiteral("Width"), [this] { return Width(); }, [this](double v) { SetWidth(v); });
    AFiler.Double(QStringLiteral("Height"), [this] { return Height(); }, [this](double v) { SetHeight(v); });
    AFiler.Integer(QStringLiteral("Anchors"), [this] { return FAnchors; }, [this](int v) { SetAnchors(v); });
    AFiler.Prop(QStringLiteral("Visible"), FVisible);
    AFiler.Color(QStringLiteral("Color"), FColor);
    AFiler.Frame(QStringLiteral("Frame"), FFrame);
    AFiler.Prop(QStringLiteral("Restrictions"), FRestrictions);
    AFiler.Prop(QStringLiteral("OnBeforePrint"), FOnBeforePrint);
}

void TrpxView::Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY)
{
    // Left 10, scale 2 and offset 5 give x = 25; the size is scaled but not offset.
    const QRectF r(AOffsetX + FLeft * AScaleX, AOffsetY + FTop * AScaleY, FWidth * AScaleX, FHeight * AScaleY);
    DrawBackground(APainter, r);
    DrawFrame(APainter, r, AScaleX);
}

void TrpxView::DrawBackground(QPainter &APainter, const QRectF &ARect) const
{
    if (FColor != clNone)
        APainter.fillRect(ARect, ToQColor(FColor));
}

void TrpxView::DrawFrame(QPainter &APainter, const QRectF &ARect, double AScale) const
{
    // A frame with no sides skips all the pen work.
    if (FFrame.Typ == 0)
        return;
    QPen pen(ToQColor(FFrame.Color));
    // The pen width is scaled like the rectangle, so lines thicken as the view zooms in.
    pen.setWidthF(FFrame.Width * AScale);
    pen.setStyle(FFrame.Style == frsDot ? Qt::DotLine : Qt::SolidLine);
    // Square caps make adjoining sides meet at the corners instead of leaving notches.
    pen.setCapStyle(Qt::SquareCap);
    // save and restore keep the caller's pen.
    APainter.save();
    APainter.setPen(pen);
    if (FFrame.Typ & ftLeft)
        APainter.drawLine(ARect.topLeft(), ARect.bottomLeft());
    if (FFrame.Typ & ftRight)
        APainter.drawLine(ARect.topRight(), ARect.bottomRight());
    if (FFrame.Typ & ftTop)
        APainter.drawLine(ARect.topLeft(), ARect.topRight());
    if (FFrame.Typ & ftBottom)
        APainter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
    APainter.restore();
}
