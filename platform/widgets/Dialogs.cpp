#include "platform/widgets/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>

TDialogService::~TDialogService() = default;

int TDialogService::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    QMessageBox box;
    box.setText(text);
    switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    default: break;
    }
    struct Map { TMsgDlgBtn b; QMessageBox::StandardButton q; int result; };
    const Map map[] = {{mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo},
                       {mbOK, QMessageBox::Ok, mrOk}, {mbCancel, QMessageBox::Cancel, mrCancel},
                       {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
                       {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
                       {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll}};
    for (const Map &m : map)
        if (buttons & m.b)
            box.addButton(m.q);
    ExecModal(&box);
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Map &m : map)
        if (m.q == clicked)
            return m.result;
    return mrCancel;
}

void TDialogService::ShowMessage(const QString &text)
{
    QMessageBox box;
    box.setText(text);
    ExecModal(&box);
}

namespace {
// The width an input box needs to show its whole title in the window manager's title bar
// and its whole prompt.
int InputBoxWidth(const QWidget &box, const QString &caption, const QString &prompt)
{
    // The window manager draws the title in a bold face beside the window's icon and
    // buttons; a title bar's height is about the room each of them takes.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QStyle *style = box.style();
    const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    // The bar shows the program's name after the title, as the toolkit names its windows.
    QString shown = caption;
    const QString program = QGuiApplication::applicationDisplayName();
    if (program != QCoreApplication::applicationName() && !caption.endsWith(program))
        shown += QStringLiteral(" \u2014 ") + program;
    const int title = QFontMetrics(titleFont).horizontalAdvance(shown) + 4 * bar;
    const int margins = 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &box);
    const int label = QFontMetrics(box.font()).horizontalAdvance(prompt) + margins;
    return qMax(title, label);
}
} // namespace

bool TDialogService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dlg;
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    // Wide enough that neither the title nor the prompt is cut. The box's layout sets its
    // minimum size from its controls, so the box grows through its prompt's label.
    if (auto *label = dlg.findChild<QLabel *>()) {
        const int margins = 2 * dlg.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dlg);
        label->setMinimumWidth(InputBoxWidth(dlg, caption, prompt) - margins);
    }
    if (ExecModal(&dlg) != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

namespace {
// "Text (*.txt)|*.txt|All|*.*" -> Qt's ";;" form. Qt shows a line as it is
// written and reads its patterns from the parentheses at its end, so a
// description that already ends with its patterns is not given them again.
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString written = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        const QString patterns = QString(written).replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i].trimmed();
        if (description.endsWith(written) || description.endsWith(patterns))
            description = description.chopped(written.size()).trimmed();
        out << description + QLatin1Char(' ') + patterns;
    }
    return out.join(QLatin1String(";;"));
}

// The folder the program's last file dialog showed when it closed, chosen or
// cancelled: a dialog that names no folder opens there, as the platform's
// dialogs follow the process's current folder. So the cube and layout files
// are saved where the program last offered its layouts, not wherever some
// earlier session of any program left the toolkit's own memory.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

bool runFileDialog(TFileDialogRequest &r, QFileDialog::AcceptMode mode)
{
    QFileDialog dlg(nullptr, r.Title, r.InitialDir.isEmpty() ? lastFolder() : r.InitialDir, qtFilter(r.Filter));
    dlg.setAcceptMode(mode);
    if (!r.DefaultExt.isEmpty())
        dlg.setDefaultSuffix(r.DefaultExt);
    if (!r.FileName.isEmpty())
        dlg.selectFile(r.FileName);
    if (!r.OverwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = dlg.nameFilters();
    if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size())
        dlg.selectNameFilter(filters[r.FilterIndex - 1]);
    const bool chosen = ExecModal(&dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    const QString shown =
        chosen ? QFileInfo(dlg.selectedFiles().first()).absolutePath() : dlg.directory().absolutePath();
    if (QFileInfo(shown).isDir())
        lastFolder() = shown;
    if (!chosen)
        return false;
    r.FileName = dlg.selectedFiles().first();
    r.FilterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}
} // namespace

bool TDialogService::OpenDialog(TFileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

bool TDialogService::SaveDialog(TFileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

namespace {
TDialogService *gService = nullptr;
TModalHook gModalHook;
} // namespace

TDialogService &Dialogs()
{
    static TDialogService standard;
    return gService ? *gService : standard;
}

void SetDialogService(TDialogService *service)
{
    gService = service;
}

void SetModalHook(TModalHook hook)
{
    gModalHook = std::move(hook);
}

int ExecModal(QDialog *dialog)
{
    if (gModalHook)
        return gModalHook(dialog);
    return dialog->exec();
}
