#pragma once
// Test doubles of the views tests: a data zone with stored sizes and texts, a grid
// that lays it out, and a canvas that records what is drawn where.

#include "views/tvxCustomGrid.h"

#include <QStringList>
#include <vector>

class TestDataZone : public TtvxCustomDataZone {
public:
    using TtvxCustomDataZone::TtvxCustomDataZone;
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<std::vector<QString>> texts;  // [row][col]

    void setShape(int cols, int rows, int width = 100, int height = 18)
    {
        widths.assign(size_t(cols), width);
        heights.assign(size_t(rows), height);
        UpdateScrollBars(true, true);
    }
    int GetColCount() const override { return int(widths.size()); }
    int GetRowCount() const override { return int(heights.size()); }
    int GetColWidth(int i) const override { return i >= 0 && i < GetColCount() ? widths[size_t(i)] : 0; }
    int GetRowHeight(int i) const override { return i >= 0 && i < GetRowCount() ? heights[size_t(i)] : 0; }
    void SetColWidth(int i, int w) override { widths[size_t(i)] = w; }
    void SetRowHeight(int i, int h) override { heights[size_t(i)] = h; }
    QString GetCellText(int c, int r) const override
    {
        if (r < int(texts.size()) && c < int(texts[size_t(r)].size()))
            return texts[size_t(r)][size_t(c)];
        return QString();
    }
    // Public views of protected state for the tests.
    using TtvxCustomDataZone::MoveBy;
};

// A zone that logs its mouse-ups and popups (zone coordinates).
class LogZone : public TtvxGridZone {
public:
    using TtvxGridZone::TtvxGridZone;
    QStringList log;
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override
    {
        log << QStringLiteral("up %1,%2").arg(x).arg(y);
        TtvxGridZone::MouseUp(b, s, x, y);
    }
    void ContextPopup(int x, int y, bool &handled) override
    {
        log << QStringLiteral("popup %1,%2").arg(x).arg(y);
        handled = true;
    }
};

// A grid with a caption strip at the top and a data zone below it whose client area
// is 250 x 100 pixels.
class TestGrid : public TtvxCustomGrid {
public:
    TestGrid()
    {
        caption = static_cast<LogZone *>(Zones().AddZone(&MakeZone<LogZone>));
        caption->SetBoundingRect(TRect(0, 0, 252, 20));
        data = static_cast<TestDataZone *>(Zones().AddZone(&MakeZone<TestDataZone>));
        data->SetBoundingRect(TRect(0, 20, 252, 122));
        SetKeyBoardZone(data);
        resize(300, 160);
    }
    QString GetClipboardText() override { return data->GetSelectionText(); }

    LogZone *caption;
    TestDataZone *data;
};

// Records drawing calls (and still draws them).
class RecordingCanvas : public TCanvas {
public:
    using TCanvas::TCanvas;
    QStringList calls;
    std::vector<TRect> textRects;
    std::vector<TFontStyles> textStyles;
    std::vector<TColor> textColors;
    std::vector<quint32> textFlags;
    QStringList texts;

    void FillRect(const TRect &r) override
    {
        calls << QStringLiteral("fill %1 %2,%3,%4,%5").arg(ColorToRGB(Brush().Color), 6, 16, QLatin1Char('0'))
                     .arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
        TCanvas::FillRect(r);
    }
    int DrawText(const QString &text, TRect &r, quint32 flags) override
    {
        if (!(flags & DT_CALCRECT)) {
            calls << QStringLiteral("text %1").arg(text);
            texts << text;
            textRects.push_back(r);
            textStyles.push_back(Font().Style());
            textColors.push_back(Font().Color());
            textFlags.push_back(flags);
        }
        return TCanvas::DrawText(text, r, flags);
    }
    void Polygon(const std::vector<TPoint> &points) override
    {
        calls << QStringLiteral("polygon %1").arg(points.size());
        TCanvas::Polygon(points);
    }
};
