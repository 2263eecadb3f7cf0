/*
 * Builds a dialog with a tab widget above a right-aligned row of OK, Cancel and Apply buttons.
 * Derived editors add pages with AddPage, set the caption and button texts with SetCommonTexts,
 * then call RunModal. OK and Cancel end the modal loop with their results. Apply runs ApplyChanges
 * through ShowingErrors, so an Exception becomes an error box and the dialog stays open. RunModal
 * applies once more on OK and schedules the form's deletion, so the caller must not touch the form
 * after it returns.
 */
#include "views/tvxPagedEditorForm.h"

#include "views/tvxDialogTexts.h"

#include "platform/rtl/Exception.h"
#include "platform/widgets/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TtvxPagedEditorForm::TtvxPagedEditorForm(QWidget *AOwner) : QDialog(AOwner)
{
    setMinimumSize(300, 389);
    resize(394 + 12, 350 + 12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Every page's caption shows whole: the form grows to the tabs instead of scrolling them.
    Pages->setUsesScrollButtons(false);
    layout->addWidget(Pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    ApplyBtn = new QPushButton(this);
    OkBtn->setDefault(true);
    // Buttons sit on screen in insertion order, after the stretch that pushes them to the right.
    for (QPushButton *b : {OkBtn, CancelBtn, ApplyBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // done ends the loop started by ExecModal in RunModal, which compares this result with mrOk.
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ShowingErrors([this] { ApplyChanges(); }); });
}

void TtvxPagedEditorForm::ShowingErrors(const std::function<void()> &ACommand)
{
    try {
        ACommand();
    } catch (const Exception &E) {
        // Only Exception is caught here; anything else passes on to the caller.
        MessageDlg(E.Message, mtError, mbOK);
    }
}

QWidget *TtvxPagedEditorForm::AddPage(const char *AName)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(AName));
    // addTab reparents the page into the tab widget, which owns it from then on.
    Pages->addTab(page, QString());
    return page;
}

void TtvxPagedEditorForm::SetCommonTexts(const char *ATitleKey, const QString &AStoredCaption, const QString &AName)
{
    // With an empty stored caption and the name Sales, the title ends in " [Sales]".
    setWindowTitle(tvxText(ATitleKey) + QStringLiteral(" [%1]").arg(AStoredCaption.isEmpty() ? AName : AStoredCaption));
    OkBtn->setText(tvxText("sOkBtn"));
    CancelBtn->setText(tvxText("sCancelBtn"));
    ApplyBtn->setText(tvxText("sApplyBtn"));
}

bool TtvxPagedEditorForm::RunModal(int APageIndex)
{
    Pages->setCurrentIndex(APageIndex);
    // The texts decide how wide the page captions are.
    resize(size().expandedTo(minimumSizeHint()));
    const bool ok = ExecModal(this) == mrOk;
    // This call is not wrapped in ShowingErrors, so an Exception from it reaches RunModal's
    // caller.
    if (ok)
        ApplyChanges();
    // deleteLater destroys the form only once control is back in the event loop, so it still
    // exists while RunModal returns.
    deleteLater();
    return ok;
}
