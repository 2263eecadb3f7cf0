/*
 * Checks the dialog layer: a replaceable service behind the free MessageDlg and InputQuery, a
 * modal hook that answers real dialogs, and how a file dialog request maps onto QFileDialog. In
 * the file tests, a hook inspects the dialog, picks a filter or a file and returns Accepted or
 * Rejected. The test then reads the results back from the TFileDialogRequest. Each test clears the
 * service or hook it set so later tests do not see it.
 */
#include "platform/widgets/Dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {
class ScriptedDialogs : public TDialogService {
public:
    QStringList shown;
    // Records the text and answers Yes, whatever buttons were asked for.
    int MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons) override
    {
        shown << text;
        return mrYes;
    }
    bool InputQuery(const QString &, const QString &prompt, QString &value) override
    {
        shown << prompt;
        // The fixed name and the true result let the caller's out-parameter and return value both
        // be checked.
        value = QStringLiteral("Ventas 2025");
        return true;
    }
};
} // namespace

TEST(Dialogs, TheServiceIsReplaceable)
{
    ScriptedDialogs scripted;
    SetDialogService(&scripted);
    EXPECT_EQ(MessageDlg(QStringLiteral("¿Guardar cambios?"), mtConfirmation, mbYes | mbNo), mrYes);
    QString name;
    EXPECT_TRUE(InputQuery(QStringLiteral("Nombre"), QStringLiteral("Nombre del cubo"), name));
    EXPECT_EQ(name, QStringLiteral("Ventas 2025"));
    EXPECT_EQ(scripted.shown, (QStringList{"¿Guardar cambios?", "Nombre del cubo"}));
    SetDialogService(nullptr);
}

TEST(Dialogs, TheModalHookAnswersRealDialogs)
{
    QStringList seen;
    SetModalHook([&](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        seen << (box ? box->text() : QString());
        if (box)
            box->button(QMessageBox::No)->click();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Dialogs().MessageDlg(QStringLiteral("¿Borrar?"), mtWarning, mbYes | mbNo), mrNo);
    EXPECT_EQ(seen, QStringList{QStringLiteral("¿Borrar?")});
    SetModalHook(nullptr);
}

TEST(Dialogs, ASaveDialogTellsTheChosenFilterLine)
{
    bool confirms = true;
    QString shownFilter;
    SetModalHook([&](QDialog *d) {
        auto *dlg = qobject_cast<QFileDialog *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        // The test expects this option to be set when OverwritePrompt is false, which leaves
        // confirms false.
        confirms = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
        // Read before any choice is made, this is the filter the dialog opened on: FilterIndex 1
        // names the first description and pattern pair, shown as "Cubos (*.mdc)".
        shownFilter = dlg->selectedNameFilter();
        // Choosing the second line is expected to come back as FilterIndex 2, so the index counts
        // from one in both directions.
        dlg->selectNameFilter(dlg->nameFilters().at(1));
        dlg->selectFile(QStringLiteral("/tmp/x.txt"));
        return int(QDialog::Accepted);
    });
    TFileDialogRequest r;
    // Descriptions and patterns alternate, separated by '|', giving two filter lines here.
    r.Filter = QStringLiteral("Cubos|*.mdc|Plantillas|*.mds");
    r.FilterIndex = 1;
    r.OverwritePrompt = false;
    ASSERT_TRUE(Dialogs().SaveDialog(r));
    SetModalHook(nullptr);
    EXPECT_FALSE(confirms);
    EXPECT_EQ(shownFilter, QStringLiteral("Cubos (*.mdc)"));
    EXPECT_EQ(r.FilterIndex, 2);
    EXPECT_EQ(r.FileName, QStringLiteral("/tmp/x.txt"));
}

TEST(Dialogs, AFilterLineShowsItsPatternsOnce)
{
    QStringList lines;
    SetModalHook([&](QDialog *d) {
        if (auto *dlg = qobject_cast<QFileDialog *>(d))
            lines = dlg->nameFilters();
        // Rejecting means OpenDialog returns false after the lines have been captured.
        return int(QDialog::Rejected);
    });
    TFileDialogRequest r;
    // A description that already names its patterns in parentheses is kept, with ';' turned into a
    // space; a bare description gets its patterns appended.
    r.Filter = QStringLiteral("Microsoft Excel 97/2000/XP (*.xls)|*.xls|Páginas (*.htm;*.html)|*.htm;*.html|"
                              "Cubos|*.mdc");
    EXPECT_FALSE(Dialogs().OpenDialog(r));
    SetModalHook(nullptr);
    EXPECT_EQ(lines, (QStringList{"Microsoft Excel 97/2000/XP (*.xls)", "Páginas (*.htm *.html)", "Cubos (*.mdc)"}));
}

// A file dialog that names no folder opens where the last one was when it
// closed: the folder it offered when cancelled, the chosen file's when accepted.
TEST(Dialogs, AFileDialogWithoutAFolderOpensWhereTheLastOneWas)
{
    QTemporaryDir offered, chosen;
    QStringList opened;
    QString choose; // the file the next dialog accepts; empty: it is cancelled
    SetModalHook([&](QDialog *d) {
        auto *dlg = qobject_cast<QFileDialog *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        // Records the folder each dialog opens on, before it is answered.
        opened << dlg->directory().absolutePath();
        if (choose.isEmpty())
            return int(QDialog::Rejected);
        dlg->selectFile(choose);
        return int(QDialog::Accepted);
    });
    TFileDialogRequest layouts;
    layouts.InitialDir = offered.path();
    // Cancelled, this dialog leaves the offered folder as the last one, so the request without a
    // folder that follows opens there too.
    EXPECT_FALSE(Dialogs().OpenDialog(layouts));
    TFileDialogRequest save;
    EXPECT_FALSE(Dialogs().SaveDialog(save));
    choose = QDir(chosen.path()).filePath(QStringLiteral("ventas.mds"));
    // The copy still names the offered folder, which gives the third entry; accepting a file in
    // the other folder makes that folder the last one.
    TFileDialogRequest elsewhere = layouts;
    EXPECT_TRUE(Dialogs().SaveDialog(elsewhere));
    choose.clear();
    // This request still names no folder, so it opens in the chosen file's folder, which gives the
    // fourth entry.
    EXPECT_FALSE(Dialogs().OpenDialog(save));
    SetModalHook(nullptr);
    EXPECT_EQ(opened, (QStringList{offered.path(), offered.path(), offered.path(), chosen.path()}));
}
