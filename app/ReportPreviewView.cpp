// The window of the report preview: the page viewer of the report layer, with its
// outline beside it, under two rows of buttons. "Editar..." opens the report designer
// on the report; the pages are prepared anew afterwards.
#include "app/ReportPreviewView.h"
#include "app/ReportPreviewForm.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ScreenFit.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A window over one TReportPreview form, where the page viewer is the one source of the page
// shown. Every way of moving, whether the buttons, the spin box, the outline or a search, goes
// through pages->ShowPage. The viewer's PageShown signal then brings the label, the spin box and
// the outline back into step.
class TReportPreviewView : public TFormView {
public:
    // Builds the arrow bar first, then the command bar, then the outline and the pages side by
    // side. ShowPageState is wired before the command bar and the outline exist, which is why it
    // tests both for null.
    TReportPreviewView(TReportPreview &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), preview(form)
    {
        // With no report title, the form's Caption names the window instead.
        setWindowTitle(form.Report().Title().isEmpty() ? form.Caption : form.Report().Title());
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        pages = new TrpxPageView(form.Report(), this);
        auto button = [&](const QString &text, const std::function<void()> &action) {
            auto *b = new QPushButton(text, this);
            // With autoDefault off, none of these buttons becomes a default button that Enter
            // would press.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, action);
            bar->addWidget(b);
        };
        // Print, the exports, the designer and Close go through Call. Navigation and zoom call the
        // viewer directly.
        button(QStringLiteral("Imprimir..."), [this] { Call([this] { rpxPrintWithDialog(preview.Report(), this); }); });
        button(QStringLiteral("Exportar a PDF..."), [this] { Call([this] { preview.ExportPdfClick(); }); });
        button(QStringLiteral("Exportar a JPEG..."), [this] { Call([this] { preview.ExportJpegClick(); }); });
        button(QStringLiteral("Editar..."), [this] { Call([this] { preview.DesignClick(this); }); });
        // Steps one page from CurrentPage. On the first page this asks ShowPage for page -1, and
        // the viewer decides what that does.
        button(QStringLiteral("<"), [this] { pages->ShowPage(pages->CurrentPage() - 1); });
        pageLabel = new QLabel(pages->PageText(), this);
        bar->addWidget(pageLabel);
        button(QStringLiteral(">"), [this] { pages->ShowPage(pages->CurrentPage() + 1); });
        // Each press divides or multiplies the zoom by 1.25, so the two undo each other. For
        // example, 1.0 goes to 0.8 and back to 1.0.
        button(QStringLiteral("-"), [this] { pages->SetZoom(pages->Zoom() / 1.25); });
        button(QStringLiteral("+"), [this] { pages->SetZoom(pages->Zoom() * 1.25); });
        bar->addStretch();
        button(QStringLiteral("Cerrar"), [this] { Call([this] { preview.CloseClick(); }); });
        // Whatever moved the page, this refreshes the label, the page number and the outline row.
        connect(pages, &TrpxPageView::PageShown, this, [this] { ShowPageState(); });
        layout->addLayout(bar);
        layout->addLayout(MakeCommandBar());
        outline = new QListWidget(this);
        outline->setMaximumWidth(160);
        outline->hide();
        // A row of -1 means the list has no current row, so there is no page to show.
        connect(outline, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0)
                pages->ShowPage(row);
        });
        auto *body = new QHBoxLayout;
        body->addWidget(outline);
        // Stretch factor 1 gives the pages the spare width beside the fixed-width outline.
        body->addWidget(pages, 1);
        layout->addLayout(body, 1);
        // Runs only once every widget exists, so both calls reach the outline and the spin box.
        FillOutline();
        ShowPageState();
        // A page's height, or the screen's when it is smaller.
        FitToScreen(this, QSize(900, 1000));
    }

protected:
    // The pages again, after an editor changed the report.
    void Load() override
    {
        // Shows the current page index again and rebuilds the outline, since the edited report may
        // have a different number of pages.
        pages->ShowPage(pages->CurrentPage());
        FillOutline();
        ShowPageState();
    }

private:
    // Load, save, find, outline, page setup, tools, quick export and the navigator.
    QHBoxLayout *MakeCommandBar()
    {
        auto *bar = new QHBoxLayout;
        auto button = [&](const QString &text, const std::function<void()> &action) {
            auto *b = new QPushButton(text, this);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, action);
            bar->addWidget(b);
            return b;
        };
        button(QStringLiteral("Abrir..."), [this] {
            Call([this] { preview.LoadClick(); });
            // Load runs after the Call, so the pages and counters are shown again from whatever
            // report is now loaded.
            Load();
        });
        button(QStringLiteral("Guardar..."), [this] { Call([this] { preview.SaveClick(); }); });
        button(QStringLiteral("Buscar..."), [this] { FindText(); });
        // The button is checkable and the outline is toggled only here, so the button's pressed
        // state follows the outline's visibility.
        QPushButton *outlineButton = button(QStringLiteral("Esquema"), [this] { outline->setVisible(!outline->isVisible()); });
        outlineButton->setCheckable(true);
        button(QStringLiteral("Configurar página..."), [this] { SetUpPages(); });
        // The click does nothing; the attached menu opens on press instead.
        QPushButton *tools = button(QStringLiteral("Herramientas"), [] {});
        auto *toolMenu = new QMenu(tools);
        toolMenu->addAction(QStringLiteral("Selección"), [this] { pages->SetTool(TrpxPageView::ptNone); });
        toolMenu->addAction(QStringLiteral("Mano"), [this] { pages->SetTool(TrpxPageView::ptHand); });
        toolMenu->addAction(QStringLiteral("Lupa"), [this] { pages->SetTool(TrpxPageView::ptZoom); });
        tools->setMenu(toolMenu);
        button(QStringLiteral("Exportación rápida..."), [this] { Call([this] { preview.QuickExportClick(); }); });
        bar->addStretch();
        button(QStringLiteral("|<"), [this] { pages->ShowPage(0); });
        pageNumber = new QSpinBox(this);
        // The spin box counts from 1 while the viewer counts from 0, hence the -1 when the number
        // is used.
        pageNumber->setMinimum(1);
        // With editingFinished instead of valueChanged, typing "12" does not jump to page 1 on the
        // first keystroke.
        connect(pageNumber, &QSpinBox::editingFinished, this, [this] { pages->ShowPage(pageNumber->value() - 1); });
        bar->addWidget(pageNumber);
        // Goes to PageCount() - 1, which is -1 when the report has no pages.
        button(QStringLiteral(">|"), [this] { pages->ShowPage(pages->PageCount() - 1); });
        return bar;
    }

    void ShowPageState()
    {
        pageLabel->setText(pages->PageText());
        if (pageNumber) {
            // With no pages the maximum would be 0, below the minimum of 1. The floor keeps the
            // range at 1..1.
            pageNumber->setMaximum(std::max(1, pages->PageCount()));
            // setValue does not emit editingFinished, so this does not call ShowPage again.
            pageNumber->setValue(pages->CurrentPage() + 1);
        }
        // Setting the row emits currentRowChanged, which calls ShowPage and comes back here. The
        // inequality test ends that loop. The count test skips pages the outline has no entry for.
        if (outline && outline->currentRow() != pages->CurrentPage() && pages->CurrentPage() < outline->count())
            outline->setCurrentRow(pages->CurrentPage());
    }

    void FillOutline()
    {
        if (!outline)
            return;
        // Without the blocker, clear and setCurrentRow would emit currentRowChanged and move the
        // viewer while the list is rebuilt.
        const QSignalBlocker quiet(outline);
        outline->clear();
        outline->addItems(preview.Outline());
        outline->setCurrentRow(pages->CurrentPage());
    }

    // Asks for a text and shows the next page that holds it, the text marked.
    void FindText()
    {
        if (!InputQuery(QStringLiteral("Buscar"), QStringLiteral("Texto a buscar"), lastFind))
            return;
        // From the page after the one shown, once the text was found there.
        const int from = lastFoundPage == pages->CurrentPage() ? pages->CurrentPage() + 1 : pages->CurrentPage();
        int found = -1;
        // found stays -1 unless FindClick returns a page, so nothing is marked.
        Call([&] { found = preview.FindClick(lastFind, from); });
        // After a miss this is -1, so the next search includes the page shown.
        lastFoundPage = found;
        if (found >= 0)
            pages->ShowFound(found, lastFind);
    }

    // The paper and margins of the report's pages, in millimetres.
    void SetUpPages()
    {
        // The fields start from the report's current setup.
        TReportPreview::TPageSetup setup = preview.PageSetup();
        QDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Configurar página"));
        auto *form = new QFormLayout(&dialog);
        auto field = [&](const QString &label, double value, double max) {
            auto *box = new QDoubleSpinBox(&dialog);
            box->setRange(0, max);
            box->setDecimals(1);
            box->setSuffix(QStringLiteral(" mm"));
            box->setValue(value);
            form->addRow(label, box);
            return box;
        };
        // Paper sizes may go up to 2000 mm and margins up to 200 mm.
        QDoubleSpinBox *width = field(QStringLiteral("Ancho"), setup.PaperWidth, 2000);
        QDoubleSpinBox *height = field(QStringLiteral("Alto"), setup.PaperHeight, 2000);
        QDoubleSpinBox *left = field(QStringLiteral("Margen izquierdo"), setup.LeftMargin, 200);
        QDoubleSpinBox *top = field(QStringLiteral("Margen superior"), setup.TopMargin, 200);
        QDoubleSpinBox *right = field(QStringLiteral("Margen derecho"), setup.RightMargin, 200);
        QDoubleSpinBox *bottom = field(QStringLiteral("Margen inferior"), setup.BottomMargin, 200);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        // A cancelled dialog leaves the report's setup untouched.
        if (ExecModal(&dialog) != QDialog::Accepted)
            return;
        // The order must match the members of TPageSetup: width, height, left, top, right, bottom,
        // the same order the fields were read in.
        setup = {width->value(), height->value(), left->value(), top->value(), right->value(), bottom->value()};
        Call([&] { preview.PageSetupClick(setup); });
        // Redraws the pages and outline from the new paper and margins.
        Load();
    }

    TReportPreview &preview;
    TrpxPageView *pages = nullptr;
    QLabel *pageLabel = nullptr;
    QSpinBox *pageNumber = nullptr;
    QListWidget *outline = nullptr; // one entry a page; shown by "Esquema"
    // Kept between searches and passed by reference to InputQuery, which puts the typed text into
    // it.
    QString lastFind;
    // The page of the last hit, or -1 when the last search found nothing.
    int lastFoundPage = -1;
};

} // namespace

std::unique_ptr<TFormView> MakeReportPreviewView(TAppForm &form, TUiPort &ui, QWidget *parent)
{
    // The pointer form of dynamic_cast gives nullptr for any other form instead of throwing.
    auto *preview = dynamic_cast<TReportPreview *>(&form);
    if (!preview)
        return nullptr;
    return std::make_unique<TReportPreviewView>(*preview, ui, parent);
}
