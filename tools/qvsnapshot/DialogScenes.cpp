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
QImage SideBySide(const std::vector<QImage> &images)
{
    int width = 0, height = 0;
    for (const QImage &i : images) {
        width += i.width();
        height = qMax(height, i.height());
    }
    QImage all(width, height, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter p(&all);
    int x = 0;
    for (const QImage &i : images) {
        p.drawImage(x, 0, i);
        x += i.width();
    }
    return all;
}

// Runs a dialog's Execute with a hook that renders it and cancels.
template <class Run>
QImage RenderModal(const Run &run, const std::function<void(QDialog *)> &prepare = {})
{
    QImage img;
    SetModalHook([&](QDialog *dialog) {
        if (prepare)
            prepare(dialog);
        img = RenderWidget(dialog);
        dialog->hide();
        return int(mrCancel);
    });
    run();
    SetModalHook(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return img;
}

// The sum of the amounts by region.
TtvxMeasureField *AddAmount(TSalesCube &cube)
{
    TtvxSlice &slice = cube.slice;
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    const int index = slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                                            QStringLiteral("Amount"), af_Sum);
    slice.EndUpdate();
    return slice.MeasuresContainer()->GetMeasure(index);
}

QImage MeasureEditorScene()
{
    TSalesCube pivot;
    TtvxMeasureField *amount = AddAmount(pivot);
    std::vector<QImage> pages;
    for (int page = 0; page < 5; ++page)
        pages.push_back(RenderModal([&] { (new TtvxMeasureEditorForm)->Execute(&pivot.slice, amount, page); }));
    return SideBySide(pages);
}

QImage FormulaEditorScene()
{
    TSalesCube pivot;
    AddAmount(pivot);
    pivot.slice.SetName(QStringLiteral("SliceVentas"));
    TStrings &script = *pivot.slice.GetScript();
    const int line = AddScriptProcedure(script, pivot.slice.GetScriptLanguage(), tvxGetValue,
                                        QStringLiteral("AmountOnGetValue"));
    script.SetStrings(line - 1, QStringLiteral("  Result := Measures['Amount'].Value * 2; { doubled }"));
    TtvxfsFormulaEditor editor;
    editor.SetScriptComponent(&pivot.slice);
    return RenderModal([&] { editor.Edit(line); });
}

QImage FormatFrameScene()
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
QImage HighlightEditorScene()
{
    std::vector<QImage> pages;
    for (int kind : {chkThreeColorScale, chkBarChart, chkIconSet}) {
        TtvxContinuousHighlight rule;
        rule.SetKind(TtvxContinuousHighlightKind(kind));
        pages.push_back(RenderModal([&] { (new TtvxHighlightRuleEditorDialog)->Execute(&rule); }));
    }
    TtvxRangeHighlight range;
    pages.push_back(RenderModal([&] { (new TtvxHighlightRuleEditorDialog)->Execute(&range); }));
    return SideBySide(pages);
}

TSceneRegistrar measureEditor("measure-editor", MeasureEditorScene);
TSceneRegistrar formulaEditor("formula-editor", FormulaEditorScene);
TSceneRegistrar formatFrame("format-frame", FormatFrameScene);
TSceneRegistrar highlightEditor("highlight-editor", HighlightEditorScene);

} // namespace
