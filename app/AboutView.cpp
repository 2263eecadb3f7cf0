// The about box: a picture drawn here, closed by a click.
#include "app/AboutForm.h"
#include "app/FormViews.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Keeps the form by reference and draws the picture itself; it binds no fields, so Load has
// nothing to refresh.
class TAboutView : public TFormView {
public:
    TAboutView(TForm2 &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), about(form)
    {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setFixedSize(420, 240);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void Load() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient runs top to bottom over the whole height. With the fixed 420 by 240 size,
        // the title band runs from y 40 to 120 and the subtitle band from y 110 to 180, with each
        // text centred in its band.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 128));
        g.setColorAt(1, QColor(70, 110, 200));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        QFont title(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
        p.setFont(title);
        p.drawText(rect().adjusted(0, 40, 0, -120), Qt::AlignCenter, QStringLiteral("Análisis Quelva"));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        p.drawText(rect().adjusted(0, 110, 0, -60), Qt::AlignCenter,
                   QStringLiteral("Procesamiento Analítico en Línea\nV3.00.01"));
    }
    // A press of any mouse button anywhere on the window closes it through the form's click
    // handler.
    void mousePressEvent(QMouseEvent *) override { Call([this] { about.Image1Click(); }); }

private:
    TForm2 &about;
};

} // namespace

std::unique_ptr<TFormView> MakeAboutView(TForm2 &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TAboutView>(form, ui, parent);
}
