#pragma once
// A picture object: an image stretched over its rectangle (stored as PNG).

#include "platform/report/ReportComponent.h"

#include <QImage>

class TrpxPictureView : public TrpxView {
public:
    using TrpxView::TrpxView;

    QString ClassName() const override { return QStringLiteral("TrpxPictureView"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;
    void Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) override;

    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &Value) { FPicture = Value; }

private:
    QImage FPicture;
};
