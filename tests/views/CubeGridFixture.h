#pragma once
// A painter that records the data cells a grid draws, and an export filter that records
// what a raw-records export hands it.

#include "views/tvxCubeGrid.h"
#include "views/tvxPainterLooks.h"

#include "SalesRecordsCube.h"

#include "export/tvxExportFilter.h"

#include <QImage>

struct DrawnDataCell {
    TRect Rect;
    QString Text;
    TAlignment Alignment = taLeftJustify;
    TtvxThemeCellStates States = 0;
};

class RecordingCubePainter : public TtvxStandardGridPainter {
public:
    std::vector<DrawnDataCell> cells;
    QStringList headers;
    void DrawDataCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TAlignment AAlignment,
                      TtvxThemeCellStates AStates, const TtvxCustomThemeStyle *AStyle, int AScale,
                      const TImageList *AImages, int AImageIndex, const TDrawDataCellHookProc &HookProc,
                      void *HookData) override
    {
        cells.push_back({ARect, AText, AAlignment, AStates});
        TtvxStandardGridPainter::DrawDataCell(ACanvas, ARect, AText, AAlignment, AStates, AStyle, AScale, AImages,
                                              AImageIndex, HookProc, HookData);
    }
    const DrawnDataCell *cell(const QString &AText) const
    {
        for (const DrawnDataCell &c : cells)
            if (c.Text == AText)
                return &c;
        return nullptr;
    }
};

// A grid of class G that paints through a recording painter.
template <class G>
class Recording : public G {
public:
    Recording()
    {
        auto p = std::make_unique<RecordingCubePainter>();
        painter = p.get();
        this->FPainter = std::move(p);
    }
    RecordingCubePainter *painter;
};

// Paints a widget once and returns the picture.
inline QImage paintOnce(QWidget &AWidget)
{
    QImage img(AWidget.size(), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    AWidget.render(&img);
    return img;
}

// A listener that counts the alerts a grid passes on.
class ProbeListener : public TComponent, public ItvxListener {
public:
    int alerts = 0;
    bool ExecuteAction(TtvxAction *) override
    {
        ++alerts;
        return true;
    }
};

// What a raw-records export saw: the rows' records and the columns' captions. Listed in
// the export menus only when made with Listed.
struct Listed {};
class RecordingExportFilter : public TtvxCustomExportFilter {
public:
    explicit RecordingExportFilter(const QString &ADescription = QStringLiteral("Recorder"))
        : TtvxCustomExportFilter(TtvxNoRegister{}), description(ADescription)
    {
        SetShowDialog(false);
    }
    RecordingExportFilter(Listed, const QString &ADescription)
        : TtvxCustomExportFilter(nullptr), description(ADescription)
    {
        SetShowDialog(false);
    }
    QString GetDescription() const override { return description; }

    QString description;
    int runs = 0;
    std::vector<int> records;
    QStringList columns;

protected:
    void Run() override
    {
        ++runs;
        records.clear();
        columns.clear();
        for (int r = 0; r < GetCubeRowCount(); ++r)
            records.push_back(GetCubeRowIndex(r));
        TtvxCubeDataColumns *cols = GetCubeColumns();
        for (int i = 0; cols && i < cols->VisibleCount(); ++i)
            columns << cols->GetVisItem(i)->Field->CubeFieldDisplayLabel();
    }
};
