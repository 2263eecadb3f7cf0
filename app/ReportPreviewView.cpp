// The window of the report preview: the page viewer of the report layer under a
// row of buttons. "Editar..." opens the editor of the report's cross-tab or chart (a
// menu offers them when there are several); the pages are prepared anew afterwards.
#include "app/ReportPreviewView.h"
#include "app/ReportPreviewForm.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class TReportPreviewView : public TFormView {
public:
    TReportPreviewView(TReportPreview &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), preview(form)
    {
        setWindowTitle(form.Report().Title().isEmpty() ? form.Caption : form.Report().Title());
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        pages = new TrpxPageView(form.Report(), this);
        auto button = [&](const QString &text, const std::function<void()> &action) {
            auto *b = new QPushButton(text, this);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, action);
            bar->addWidget(b);
        };
        button(QStringLiteral("Imprimir..."), [this] { Call([this] { rpxPrintWithDialog(preview.Report(), this); }); });
        button(QStringLiteral("Exportar a PDF..."), [this] { Call([this] { preview.ExportPdfClick(); }); });
        button(QStringLiteral("Exportar a JPEG..."), [this] { Call([this] { preview.ExportJpegClick(); }); });
        button(QStringLiteral("Editar..."), [this] { EditObject(); });
        button(QStringLiteral("<"), [this] { pages->ShowPage(pages->CurrentPage() - 1); });
        pageLabel = new QLabel(pages->PageText(), this);
        bar->addWidget(pageLabel);
        button(QStringLiteral(">"), [this] { pages->ShowPage(pages->CurrentPage() + 1); });
        button(QStringLiteral("-"), [this] { pages->SetZoom(pages->Zoom() / 1.25); });
        button(QStringLiteral("+"), [this] { pages->SetZoom(pages->Zoom() * 1.25); });
        bar->addStretch();
        button(QStringLiteral("Cerrar"), [this] { Call([this] { preview.CloseClick(); }); });
        connect(pages, &TrpxPageView::PageShown, this, [this] { pageLabel->setText(pages->PageText()); });
        layout->addLayout(bar);
        layout->addWidget(pages);
        // A page's height, or the screen's when it is smaller.
        FitToScreen(this, QSize(900, 1000));
    }

protected:
    // The pages again, after an editor changed the report.
    void Load() override
    {
        pages->ShowPage(pages->CurrentPage());
        pageLabel->setText(pages->PageText());
    }

private:
    void EditObject()
    {
        const std::vector<TrpxComponent *> objects = preview.EditableObjects();
        TrpxComponent *chosen = objects.size() == 1 ? objects.front() : nullptr;
        if (objects.size() > 1) {
            QMenu menu(this);
            for (TrpxComponent *o : objects)
                menu.addAction(o->Name() + QStringLiteral(" (") + o->GetDescription() + QLatin1Char(')'),
                               [&chosen, o] { chosen = o; });
            menu.exec(QCursor::pos());
        }
        if (chosen)
            Call([this, chosen] { preview.EditClick(chosen, this); });
    }

    TReportPreview &preview;
    TrpxPageView *pages = nullptr;
    QLabel *pageLabel = nullptr;
};

} // namespace

std::unique_ptr<TFormView> MakeReportPreviewView(TAppForm &form, TUiPort &ui, QWidget *parent)
{
    auto *preview = dynamic_cast<TReportPreview *>(&form);
    if (!preview)
        return nullptr;
    return std::make_unique<TReportPreviewView>(*preview, ui, parent);
}
