// Scenes of the analysis dialogs over the twelve sales records: every page of the
// measure editor side by side, the formula editor on a handler, the format frame, the
// highlight rule editor on each kind of rule.

#include "tools/qvsnapshot/SalesCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "views/tvxFormatEditorFrame.h"
#include "views/tvxFormulaEditor.h"
#include "views/tvxHighlightRuleEditor.h"
#include "views/tvxMeasureEditor.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxScriptTemplates.h"

#include "engine/tvxFormats.h"
#include "platform/rtl/StringList.h"
#include "platform/widgets/Dialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTabWidget>

namespace {

// Pictures side by side on white.
QImage sideBySide(const std::vector<QImage> &AImages)
{
    int width = 0, height = 0;
    for (const QImage &i : AImages) {
        width += i.width();
        height = qMax(height, i.height());
    }
    QImage all(width, height, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter p(&all);
    int x = 0;
    for (const QImage &i : AImages) {
        p.drawImage(x, 0, i);
        x += i.width();
    }
    return all;
}

// Runs a dialog's Execute with a hook that renders it and cancels.
template <class Run>
QImage renderModal(const Run &ARun, const std::function<void(QDialog *)> &APrepare = {})
{
    QImage img;
    SetModalHook([&](QDialog *ADialog) {
        if (APrepare)
            APrepare(ADialog);
        img = RenderWidget(ADialog);
        ADialog->hide();
        return int(mrCancel);
    });
    ARun();
    SetModalHook(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return img;
}

// The sum of the amounts by region.
TtvxMeasureField *addAmount(SalesCube &ACube)
{
    TtvxSlice &slice = ACube.slice;
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    const int index = slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                                            QStringLiteral("Amount"), af_Sum);
    slice.EndUpdate();
    return slice.MeasuresContainer()->GetMeasure(index);
}

QImage measureEditorScene()
{
    SalesCube pivot;
    TtvxMeasureField *amount = addAmount(pivot);
    std::vector<QImage> pages;
    for (int page = 0; page < 5; ++page)
        pages.push_back(renderModal([&] { (new TtvxMeasureEditorForm)->Execute(&pivot.slice, amount, page); }));
    return sideBySide(pages);
}

QImage formulaEditorScene()
{
    SalesCube pivot;
    addAmount(pivot);
    pivot.slice.SetName(QStringLiteral("SliceVentas"));
    TStrings &script = *pivot.slice.GetScript();
    const int line = AddScriptProcedure(script, pivot.slice.GetScriptLanguage(), tvxGetValue,
                                        QStringLiteral("AmountOnGetValue"));
    script.SetStrings(line - 1, QStringLiteral("  Result := Measures['Amount'].Value * 2; { doubled }"));
    TtvxfsFormulaEditor editor;
    editor.SetScriptComponent(&pivot.slice);
    return renderModal([&] { editor.Edit(line); });
}

QImage formatFrameScene()
{
    TtvxFormat number;
    number.TypeFormat()->SetKind(fkNumeric);
    number.TypeFormat()->SetFormatStr(QStringLiteral("%2.2n"));
    TtvxFormatEditorFrame frame;
    frame.SetFormat(&number);
    frame.resize(frame.minimumSizeHint().expandedTo(frame.minimumSize()));
    return RenderWidget(&frame);
}

// The rule editor on a three-colour scale, a data bar, an icon set and a range rule.
QImage highlightEditorScene()
{
    std::vector<QImage> pages;
    for (int kind : {chkThreeColorScale, chkBarChart, chkIconSet}) {
        TtvxContinuousHighlight rule;
        rule.SetKind(TtvxContinuousHighlightKind(kind));
        pages.push_back(renderModal([&] { (new TtvxHighlightRuleEditorDialog)->Execute(&rule); }));
    }
    TtvxRangeHighlight range;
    pages.push_back(renderModal([&] { (new TtvxHighlightRuleEditorDialog)->Execute(&range); }));
    return sideBySide(pages);
}

SceneRegistrar measureEditor("measure-editor", measureEditorScene);
SceneRegistrar formulaEditor("formula-editor", formulaEditorScene);
SceneRegistrar formatFrame("format-frame", formatFrameScene);
SceneRegistrar highlightEditor("highlight-editor", highlightEditorScene);

} // namespace
