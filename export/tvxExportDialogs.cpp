/*
 * Builds the modal options dialogs of the BIFF, HTML and XML exporters on one small helper form
 * that holds tabbed pages and the OK and Cancel buttons. Each function creates its controls from
 * the options it is given, runs the form, and copies every control's state back into those options
 * only when the user presses OK. On Cancel it returns the modal result and leaves the options as
 * they were. Captions come from the resource table by key through Text.
 */
#include "export/tvxExportDialogs.h"

#include "engine/tvxRes.h"
#include "platform/widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Looks up a caption in the application's resources by its key, which is passed as Latin-1 text.
QString Text(const char *AKey)
{
    return GetResources()->Get(QLatin1String(AKey));
}

// A dialog with one page control and the OK and Cancel buttons; the caller fills the pages.
struct OptionsForm {
    // Parent of every widget built below, either directly or through a page, so all controls live
    // until the form leaves scope. That lets each function read the controls back after Run
    // returns.
    QDialog Dialog;
    QTabWidget *Pages;

    explicit OptionsForm(const QString &ACaption)
    {
        Dialog.setWindowTitle(ACaption);
        auto *layout = new QVBoxLayout(&Dialog);
        Pages = new QTabWidget(&Dialog);
        layout->addWidget(Pages);
        auto *buttons = new QDialogButtonBox(&Dialog);
        // The OK and Cancel buttons are wired to accept and reject, which end ExecModal with
        // Accepted or Rejected for Run to map.
        buttons->addButton(Text("sOkBtn"), QDialogButtonBox::AcceptRole);
        buttons->addButton(Text("sCancelBtn"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
        layout->addWidget(buttons);
    }
    QWidget *AddPage(const QString &ACaption)
    {
        auto *page = new QWidget;
        Pages->addTab(page, ACaption);
        return page;
    }
    // Creates a checkbox preset to AValue on the page and adds it to the layout. The caller keeps
    // the pointer to read the box after Run.
    static QCheckBox *Check(QWidget *APage, QLayout *ALayout, const QString &AText, bool AValue)
    {
        auto *box = new QCheckBox(AText, APage);
        box->setChecked(AValue);
        ALayout->addWidget(box);
        return box;
    }
    // Only Accepted counts as mrOk; Cancel and closing the window both give Rejected and so
    // mrCancel.
    int Run() { return ExecModal(&Dialog) == QDialog::Accepted ? mrOk : mrCancel; }
};

} // namespace

int ShowBIFFExportDialog(TtvxBIFFExport *, TtvxBIFFExportOptions &o)
{
    OptionsForm form(QStringLiteral("Export to Excel 97/2000/XP"));
    QWidget *general = form.AddPage(Text("9173"));
    auto *g = new QVBoxLayout(general);
    QCheckBox *repeat = OptionsForm::Check(general, g, Text("sRepeatAxesValues"), o.RepeatValues);
    QCheckBox *grid = OptionsForm::Check(general, g, Text("9155"), o.GridLines);
    QCheckBox *open = OptionsForm::Check(general, g, Text("8705"), o.OpenAfterExport);
    QCheckBox *autoCreate = OptionsForm::Check(general, g, Text("9152"), o.AutoCreateFile);
    QCheckBox *palette = OptionsForm::Check(general, g, Text("sUseDefaultPalette"), o.UseDefPalette);

    QWidget *info = form.AddPage(Text("9174"));
    auto *f = new QFormLayout(info);
    // fields and labels are parallel: entry i of one belongs with entry i of the other. Both loops
    // rely on exactly ten of each, matching edits.
    QString *fields[] = {&o.Title, &o.Author, &o.Keywords, &o.Revision, &o.AppName,
                         &o.Subject, &o.Category, &o.Company, &o.Manager, &o.Comment};
    const char *labels[] = {"9171", "9162", "9164", "9165", "9167", "9168", "9169", "9170", "9172", "9163"};
    QLineEdit *edits[10];
    for (int i = 0; i < 10; ++i) {
        edits[i] = new QLineEdit(*fields[i], info);
        f->addRow(Text(labels[i]), edits[i]);
    }

    QWidget *protection = form.AddPage(Text("9175"));
    auto *p = new QFormLayout(protection);
    // The two passwords are handed back as typed; this dialog does not compare them but stores the
    // confirmation next to the password.
    auto *pass1 = new QLineEdit(protection), *pass2 = new QLineEdit(protection);
    pass1->setEchoMode(QLineEdit::Password);
    pass2->setEchoMode(QLineEdit::Password);
    p->addRow(Text("9176"), pass1);
    p->addRow(Text("9178"), pass2);
    auto *note = new QLabel(Text("9177"), protection);
    note->setWordWrap(true);
    p->addRow(note);

    const int result = form.Run();
    // A refused dialog returns before any write-back, so the caller's options keep their earlier
    // values.
    if (result != mrOk)
        return result;
    o.RepeatValues = repeat->isChecked();
    o.GridLines = grid->isChecked();
    o.OpenAfterExport = open->isChecked();
    o.AutoCreateFile = autoCreate->isChecked();
    o.UseDefPalette = palette->isChecked();
    for (int i = 0; i < 10; ++i)
        *fields[i] = edits[i]->text();
    o.Password = pass1->text();
    o.PasswordConfirmation = pass2->text();
    return mrOk;
}

int ShowHTMLExportDialog(TtvxHTMLExport *AFilter, TtvxHTMLExportOptions &o)
{
    OptionsForm form(Text("HTMLExport"));
    QWidget *page = form.AddPage(Text("sExport"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(new QLabel(Text("sHTMLFormat") + QLatin1Char(':'), page));
    auto *format = new QComboBox(page);
    format->addItems({QStringLiteral("HTML table"), QStringLiteral("Excel Worksheet HTML")});
    // The item's position is used as the TtvxHTMLFormat value in both directions, so the item
    // order must follow that enum.
    format->setCurrentIndex(o.HTMLFormat);
    l->addWidget(format);
    QCheckBox *repeat = OptionsForm::Check(page, l, Text("sRepeatAxesValues"), o.RepeatValues);
    // Repeating axis values needs a slice's axes. For a raw cube-records export there is no slice,
    // so the box is shown but cannot be changed.
    repeat->setEnabled(AFilter->Slice() != nullptr);
    QCheckBox *open = OptionsForm::Check(page, l, Text("8705"), o.OpenAfterExport);
    const int result = form.Run();
    if (result != mrOk)
        return result;
    o.HTMLFormat = TtvxHTMLFormat(format->currentIndex());
    o.RepeatValues = repeat->isChecked();
    o.OpenAfterExport = open->isChecked();
    return mrOk;
}

int ShowXMLExportDialog(TtvxXMLExport *AFilter, TtvxXMLExportOptions &o)
{
    OptionsForm form(Text("sXMLExport"));
    QWidget *page = form.AddPage(Text("sExport"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("XML format:"), page));
    auto *format = new QComboBox(page);
    format->addItems(AFilter->FormatNames());
    // A stored format beyond the list selects the last name. For example, XMLFormat 5 with three
    // names selects index 2.
    format->setCurrentIndex(std::min<int>(o.XMLFormat, format->count() - 1));
    l->addWidget(format);
    QCheckBox *open = OptionsForm::Check(page, l, Text("8705"), o.OpenAfterExport);
    const int result = form.Run();
    if (result != mrOk)
        return result;
    o.XMLFormat = TtvxXMLFormat(format->currentIndex());
    o.OpenAfterExport = open->isChecked();
    return mrOk;
}
