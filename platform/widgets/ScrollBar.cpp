/*
 * Wraps QScrollBar so that each slider action raises OnScroll with a scroll code and a position
 * the handler may change, and value changes raise OnChange.
 */
#include "platform/widgets/ScrollBar.h"

TScrollBar::TScrollBar(TScrollBarKind kind, QWidget *parent)
    : QScrollBar(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical, parent), FKind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 100);
    connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::userAction);
    connect(this, &QAbstractSlider::valueChanged, this, [this](int) {
        if (OnChange)
            OnChange(this);
    });
}

void TScrollBar::SetPosition(int v)
{
    setValue(v);
}

void TScrollBar::SetParams(int position, int min, int max)
{
    // Example: SetParams(5, 10, 3) makes the range 10..10, and setValue then clamps the position
    // to 10.
    if (max < min)
        max = min;
    // Blocking signals keeps valueChanged from firing OnChange during setRange and setValue; the
    // check below fires it at most once.
    const QSignalBlocker block(this);
    const int old = value();
    setRange(min, max);
    setValue(position);
    if (value() != old && OnChange)
        OnChange(this);
}

void TScrollBar::userAction(int action)
{
    // The slider has moved to sliderPosition(), the value follows after this call.
    TScrollCode code = scPosition;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    case QAbstractSlider::SliderMove: code = scTrack; break;
    default: break;
    }
    // OnScroll gets pos by reference. Writing it back makes the handler's value the position the
    // slider settles on.
    int pos = sliderPosition();
    if (OnScroll)
        OnScroll(this, code, pos);
    setSliderPosition(pos);
}
