/*
 * Runs the modal report designer, with a toolbar for opening and saving, a palette of insertable
 * object classes, one tab per report page followed by a script tab, and an object inspector.
 * Changes made on the pages, in the inspector, in the script box or in object editors all pass
 * through SetModified. It sets FModified, which ShowModal returns, and FUnsaved, which adds the
 * caption's asterisk and makes closing ask whether to save. FSavedBytes keeps the report as it was
 * last opened or saved, so that discarding changes can reload it. Whenever loading replaces the
 * report's pages, ShowReport must rebuild the tabs, because the page widgets point at the pages
 * that were deleted.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/MemoView.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportRegistry.h"
#include "platform/report/ReportXml.h"

#include "platform/script/Script.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ScreenFit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QIcon buttonIcon(int AIndex)
{
    // A null image gives an empty icon rather than a pixmap.
    const QImage image = rpx::ButtonImage(AIndex);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Why a template could not be written, in the program's words: what its folder lacks
// where that is the cause, else the reason the system gave.
QString saveFailure(const QString &AFileName, const QString &AReason)
{
    // The folder is the one that would hold the file.
    const QFileInfo folder(QFileInfo(AFileName).absolutePath());
    const QString name = QDir::toNativeSeparators(folder.absoluteFilePath());
    QString why = AReason;
    // The first folder problem found replaces the system's reason: a missing folder gives "la
    // carpeta ... no existe." whatever the writer said.
    if (!folder.exists())
        why = QStringLiteral("la carpeta \"%1\" no existe.").arg(name);
    else if (!folder.isDir())
        why = QStringLiteral("\"%1\" no es una carpeta.").arg(name);
    else if (!folder.isWritable())
        why = QStringLiteral("no tiene permiso para escribir en la carpeta \"%1\".").arg(name);
    return QStringLiteral("No se puede guardar el reporte \"%1\": %2").arg(AFileName, why);
}

// Why a template could not be read, in the same words: what the file lacks where that
// is the cause, else the reader's reason ("el archivo no es un reporte válido (línea 3): ...").
QString openFailure(const QString &AFileName, const QString &AReason)
{
    const QFileInfo file(AFileName);
    QString why = AReason;
    // Lowering the first letter lets the reason follow the colon; the empty check guards the
    // index.
    if (!why.isEmpty())
        why[0] = why[0].toLower();
    // Problems with the file itself take precedence over the reader's reason, checked in this
    // order.
    if (!file.exists())
        why = QStringLiteral("el archivo no existe.");
    else if (file.isDir())
        why = QStringLiteral("es una carpeta.");
    else if (!file.isReadable())
        why = QStringLiteral("no tiene permiso para leer el archivo.");
    else if (file.size() > rpxMaxReportFileSize)
        why = QStringLiteral("el archivo es demasiado grande.");
    return QStringLiteral("No se puede abrir el reporte \"%1\": %2").arg(AFileName, why);
}

} // namespace

// --- settings ---

void TrpxDesigner::PrepareReport(TrpxReport &AReport) const
{
    // Only a report without pages is filled in; one that has pages, and its script language, are
    // left as they are.
    if (!AReport.Pages().empty())
        return;
    auto *page = new TrpxReportPage(&AReport);
    page->SetName(QStringLiteral("Page1"));
    page->SetFormat({PaperWidth, PaperHeight, Margin, Margin, Margin, Margin});
    auto *band = new TrpxBand(page, bkMasterData);
    band->SetName(QStringLiteral("MasterData1"));
    // The band spans the page's printable width, which depends on the format set just above.
    band->SetWidth(page->PrintableWidth());
    band->SetHeight(100);
    // The language is set only when there is no script text, so an existing script keeps its
    // language.
    if (AReport.ScriptText().isEmpty())
        AReport.SetScriptLanguage(DefaultScriptLanguage);
}

bool TrpxDesigner::ShowModal(TrpxReport &AReport, QWidget *AParent) const
{
    PrepareReport(AReport);
    TrpxDesignerForm form(AReport, *this, AParent);
    ExecModal(&form);
    // Reports whether anything changed during the session, even if it was saved afterwards.
    return form.Modified();
}

// --- the window ---

TrpxDesignerForm::TrpxDesignerForm(TrpxReport &AReport, const TrpxDesigner &ASettings, QWidget *AParent)
    : QDialog(AParent), FReport(AReport), FSettings(ASettings), FFileName(AReport.FileName()),
      FSavedBytes(AReport.SaveToBytes())
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    BuildToolBar(bar);
    // The palette must exist before BuildPalette fills it.
    FPalette = new QToolBar(this);
    BuildPalette();
    auto *bars = new QHBoxLayout;
    bars->addWidget(bar);
    bars->addWidget(FPalette);
    bars->addStretch();
    layout->addLayout(bars);
    auto *split = new QSplitter(this);
    FTabs = new QTabWidget(split);
    FInspector = new TrpxObjectInspector(split);
    split->addWidget(FTabs);
    split->addWidget(FInspector);
    // Only the tabs grow as the window widens; the inspector keeps its width.
    split->setStretchFactor(0, 1);
    split->setSizes({900, 280});
    layout->addWidget(split, 1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    // Without this, pressing Enter anywhere in the dialog would trigger the default button and
    // close it.
    close->setAutoDefault(false);
    // accept goes through the overridden done, which asks about unsaved changes.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(FInspector, &TrpxObjectInspector::Modified, this, [this] {
        SetModified();
        if (TrpxDesignerPage *page = DesignPage(FTabs->currentIndex()))
            page->update();
    });
    // Switches to a page that shows the chosen object and selects it there.
    connect(FInspector, &TrpxObjectInspector::ObjectChosen, this, [this](TrpxComponent *AObject) {
        for (int i = 0; i < PageCount(); ++i)
            if (DesignPage(i)->Shows(AObject)) {
                FTabs->setCurrentIndex(i);
                DesignPage(i)->Select(AObject);
            }
    });
    // Runs after the inspector exists, since ShowReport connects the pages to it and hands it the
    // report.
    ShowReport();
    // Its bottom row, "Cerrar" included, stays on a small screen.
    FitToScreen(this, QSize(1200, 850));
}

void TrpxDesignerForm::BuildToolBar(QToolBar *ABar)
{
    ABar->addAction(QStringLiteral("Abrir..."), this, [this] { OpenClick(); });
    ABar->addAction(QStringLiteral("Guardar"), this, [this] { SaveClick(); });
    ABar->addAction(QStringLiteral("Guardar como..."), this, [this] { SaveAsClick(); });
}

// The objects with a designer button, then one drop-down button per named group.
void TrpxDesignerForm::BuildPalette()
{
    FPalette->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto add = [this](const QString &AClassName, int AImage) {
        QAction *a = FPalette->addAction(buttonIcon(AImage), TrpxDesignerPage::ShortClassName(AClassName),
                                         this, [this, AClassName] { InsertClick(AClassName); });
        a->setObjectName(AClassName);
        a->setToolTip(AClassName);
    };
    add(QStringLiteral("TrpxMemoView"), -1);
    std::vector<TrpxObjectInfo> classes = rpx::ObjectClasses();
    // Sorting by image index orders the buttons by their images.
    std::sort(classes.begin(), classes.end(),
              [](const TrpxObjectInfo &a, const TrpxObjectInfo &b) { return a.ButtonBitmap < b.ButtonBitmap; });
    for (const TrpxObjectInfo &info : classes)
        if (info.ButtonBitmap >= 0 && info.Category.isEmpty())
            add(info.ClassName, info.ButtonBitmap);
    for (const TrpxCategoryInfo &category : rpx::Categories()) {
        auto *button = new QToolButton(FPalette);
        button->setObjectName(category.Name);
        button->setText(category.Name);
        button->setIcon(buttonIcon(category.ButtonBitmap));
        button->setToolTip(category.Hint);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // InstantPopup opens the menu on the first click.
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        for (const TrpxObjectInfo &info : classes)
            if (info.Category == category.Name)
                menu->addAction(buttonIcon(info.ButtonBitmap), TrpxDesignerPage::ShortClassName(info.ClassName), this,
                                [this, cls = info.ClassName] { InsertClick(cls); })
                    ->setObjectName(info.ClassName);
        button->setMenu(menu);
        FPalette->addWidget(button);
    }
}

QWidget *TrpxDesignerForm::BuildScriptPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Lenguaje:"), page));
    FScriptLanguage = new QComboBox(page);
    FScriptLanguage->addItems(TScript::Languages());
    // The current text is set before the signal is connected, so showing the stored language does
    // not mark the report as modified.
    FScriptLanguage->setCurrentText(FReport.ScriptLanguage());
    row->addWidget(FScriptLanguage);
    row->addStretch();
    layout->addLayout(row);
    FScriptEdit = new QPlainTextEdit(page);
    FScriptEdit->setFont(QFont(QStringLiteral("Courier New"), 10));
    FScriptEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    FScriptEdit->setPlainText(FReport.ScriptText());
    layout->addWidget(FScriptEdit);
    connect(FScriptLanguage, &QComboBox::currentTextChanged, this, [this](const QString &AText) {
        FReport.SetScriptLanguage(AText);
        SetModified();
    });
    // Every edit goes through TakeScript, so the report always holds the text the box shows or the
    // text it refused.
    connect(FScriptEdit, &QPlainTextEdit::textChanged, this, [this] { TakeScript(); });
    return page;
}

// A text the report file cannot hold (a pasted character the writer would drop) is refused,
// naming it: the box shows the script as the report holds it again.
void TrpxDesignerForm::TakeScript()
{
    const QString text = FScriptEdit->toPlainText();
    if (const QString fault = rpxScriptFault(text); !fault.isEmpty()) {
        // The cursor position is remembered so that the restored text keeps it roughly where it
        // was.
        const int at = FScriptEdit->textCursor().position();
        {
            // Blocking signals stops setPlainText from re-entering TakeScript.
            const QSignalBlocker quiet(FScriptEdit);
            FScriptEdit->setPlainText(FReport.ScriptText());
            QTextCursor cursor = FScriptEdit->textCursor();
            // Clamped to the restored text: position 50 with a 40-character script puts the cursor
            // at 40.
            cursor.setPosition(std::min<int>(at, int(FReport.ScriptText().size())));
            FScriptEdit->setTextCursor(cursor);
        }
        MessageDlg(fault, mtError, mbOK);
        return;
    }
    FReport.SetScriptText(text);
    SetModified();
}

// One tab per page of the report, then the script's.
void TrpxDesignerForm::ShowReport()
{
    // removeTab does not delete the widget, so each old page widget is deleted here.
    while (FTabs->count() > 0) {
        QWidget *w = FTabs->widget(0);
        FTabs->removeTab(0);
        delete w;
    }
    for (TrpxReportPage *page : FReport.Pages()) {
        auto *scroll = new QScrollArea;
        auto *design = new TrpxDesignerPage(*page, scroll);
        scroll->setWidget(design);
        scroll->setBackgroundRole(QPalette::Dark);
        connect(design, &TrpxDesignerPage::SelectionChanged, FInspector, &TrpxObjectInspector::SetObject);
        connect(design, &TrpxDesignerPage::Modified, this, [this] {
            SetModified();
            FInspector->Refresh();
        });
        connect(design, &TrpxDesignerPage::EditRequested, this, [this](TrpxComponent *AObject) { EditObject(AObject); });
        // Queued, so the inspector refreshes after the resize has finished.
        connect(design, &TrpxDesignerPage::SelectedResized, FInspector, &TrpxObjectInspector::Refresh,
                Qt::QueuedConnection);
        FTabs->addTab(scroll, page->Name());
    }
    // The script tab must stay last: PageCount and DesignPage count on every tab before it being a
    // page.
    FTabs->addTab(BuildScriptPage(), QStringLiteral("Código"));
    FInspector->SetReport(&FReport);
    UpdateCaption();
}

int TrpxDesignerForm::PageCount() const
{
    // The script tab is not counted; max keeps the result at 0 before any tab exists.
    return std::max(0, FTabs->count() - 1);
}

TrpxDesignerPage *TrpxDesignerForm::DesignPage(int AIndex) const
{
    // An index outside the pages, such as the script tab's or -1, gives nullptr.
    auto *scroll = AIndex >= 0 && AIndex < PageCount() ? qobject_cast<QScrollArea *>(FTabs->widget(AIndex)) : nullptr;
    return scroll ? qobject_cast<TrpxDesignerPage *>(scroll->widget()) : nullptr;
}

void TrpxDesignerForm::SetModified()
{
    FModified = true;
    FUnsaved = true;
    UpdateCaption();
}

void TrpxDesignerForm::UpdateCaption()
{
    QString caption = QStringLiteral("Diseñador de reportes");
    if (!FFileName.isEmpty())
        caption += QStringLiteral(" - ") + FFileName;
    // The asterisk marks changes that are not written to a file.
    setWindowTitle(FUnsaved ? caption + QLatin1Char('*') : caption);
}

// --- commands ---

void TrpxDesignerForm::InsertClick(const QString &AClassName)
{
    // With the script tab current, min picks the last page: with 2 pages the script tab is index
    // 2, so page 1 is used.
    if (TrpxDesignerPage *page = DesignPage(std::min(FTabs->currentIndex(), PageCount() - 1)))
        page->SetInsertClass(AClassName);
}

void TrpxDesignerForm::OpenClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Reportes (*.%1)|*.%1").arg(FSettings.TemplateExt);
    request.DefaultExt = FSettings.TemplateExt;
    if (!Dialogs().OpenDialog(request))
        return;
    // A file that cannot be read leaves the template that was open.
    const QByteArray open = FReport.SaveToBytes();
    try {
        FReport.LoadFromFile(request.FileName);
    } catch (const Exception &e) {
        FReport.LoadFromBytes(open);
        // The page widgets still refer to the pages the failed load deleted:
        // rebuild them before the message box's event loop can repaint them.
        ShowReport();
        MessageDlg(openFailure(request.FileName, e.Message), mtError, mbOK);
        return;
    }
    // A file without pages gets the default page and band.
    FSettings.PrepareReport(FReport);
    FFileName = FReport.FileName();
    // The new baseline for discarding changes, taken after PrepareReport.
    FSavedBytes = FReport.SaveToBytes();
    FModified = true; // the report behind the preview is another one now
    // The loaded report matches its file, so the caption loses its asterisk.
    FUnsaved = false;
    ShowReport();
}

void TrpxDesignerForm::SaveClick()
{
    if (FFileName.isEmpty())
        SaveAsClick();
    else
        SaveTo(FFileName);
}

void TrpxDesignerForm::SaveAsClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Reportes (*.%1)|*.%1").arg(FSettings.TemplateExt);
    request.DefaultExt = FSettings.TemplateExt;
    // The dialog opens on the current file name.
    request.FileName = FFileName;
    if (Dialogs().SaveDialog(request))
        SaveTo(request.FileName);
}

bool TrpxDesignerForm::SaveTo(const QString &AFileName)
{
    try {
        FReport.SaveToFile(AFileName);
    } catch (const Exception &e) {
        MessageDlg(saveFailure(AFileName, e.Message), mtError, mbOK);
        return false;
    }
    // The file name and the baseline change only after a successful write; a failed write keeps
    // the old ones.
    FFileName = AFileName;
    FReport.SetFileName(AFileName);
    FSavedBytes = FReport.SaveToBytes();
    FUnsaved = false;
    UpdateCaption();
    return true;
}

void TrpxDesignerForm::done(int AResult)
{
    if (FUnsaved) {
        const QString name = FFileName.isEmpty() ? QStringLiteral("el reporte") : FFileName;
        const int answer = MessageDlg(rpx::Text(QStringLiteral("dsSaveChangesTo")) + name + QLatin1Char('?'),
                                      mtConfirmation, mbYes | mbNo | mbCancel);
        if (answer == mrYes) {
            SaveClick();
            // Saving fails, or Save As is cancelled, leaving FUnsaved true.
            if (FUnsaved) // not written, or no file chosen: the designer stays
                return;
        } else if (answer == mrNo) {
            // Discarding changes reloads the report as last opened or saved.
            FReport.LoadFromBytes(FSavedBytes);
            FSettings.PrepareReport(FReport);
            FUnsaved = false;
            // The page widgets refer to the pages the reload deleted.
            ShowReport();
        } else {
            // Cancel keeps the designer open.
            return;
        }
    }
    QDialog::done(AResult);
}

void TrpxDesignerForm::EditObject(TrpxComponent *AObject)
{
    if (!AObject)
        return;
    // An object with a registered editor is counted as modified whether or not the edit was
    // cancelled.
    if (rpx::HasEditor(AObject->ClassName())) {
        // Editors change their object at once, also when cancelled.
        rpx::EditObject(AObject, this);
        SetModified();
    } else if (auto *memo = dynamic_cast<TrpxMemoView *>(AObject)) {
        QString text = memo->Text();
        // Cancelling the input leaves the text unchanged.
        if (!InputQuery(memo->Name(), QStringLiteral("Texto"), text))
            return;
        if (const QString fault = rpxCharacterFault(QStringLiteral("Text"), text, false); !fault.isEmpty()) {
            MessageDlg(fault, mtError, mbOK);
            return;
        }
        // A text that passed the character check is stored.
        memo->SetText(text);
        SetModified();
    }
    // An editor may have freed the parts of the object (a cross-tab's templates).
    for (int i = 0; i < PageCount(); ++i)
        DesignPage(i)->ForgetGone();
    FInspector->Refresh();
    if (TrpxDesignerPage *page = DesignPage(FTabs->currentIndex()))
        page->update();
}
