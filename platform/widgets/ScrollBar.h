#pragma once
// The platform's scroll bar over QScrollBar: position, range, small and large change,
// an OnScroll event with the scroll code and an OnChange event after every position change.

#include "platform/rtl/Object.h"

#include <QScrollBar>
#include <functional>

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public QScrollBar, public TObject {
    Q_OBJECT
public:
    TScrollBar(TScrollBarKind kind, QWidget *parent);

    TScrollBarKind Kind() const { return FKind; }
    int Position() const { return value(); }
    void SetPosition(int v);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int SmallChange() const { return singleStep(); }
    int LargeChange() const { return pageStep(); }
    void SetSmallChange(int v) { setSingleStep(v); }
    void SetLargeChange(int v) { setPageStep(v); }
    // Position, minimum and maximum at once (the maximum is raised to the minimum).
    void SetParams(int position, int min, int max);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool v) { setEnabled(v); }
    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    std::function<void(TObject *sender, TScrollCode code, int &scrollPos)> OnScroll;
    std::function<void(TObject *sender)> OnChange;

private:
    void userAction(int action);

    TScrollBarKind FKind;
    bool FInUserAction = false;
};
