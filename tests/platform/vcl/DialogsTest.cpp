/*
 * Checks that the free dialog functions go through a replaceable service, and that a modal hook
 * can answer a real message box. The first test installs a scripted service that records texts and
 * returns fixed answers. The second installs a hook that clicks No. Each test then sets its
 * service or hook back to null so later tests do not see it.
 */
#include "platform/vcl/Dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {
class ScriptedDialogs : public TDialogService {
public:
    QStringList shown;
    // Records the text and answers Yes whatever buttons were asked for, so the test can see the
    // free function pass the service's answer back unchanged.
    int MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons) override
    {
        shown << text;
        return mrYes;
    }
    bool InputQuery(const QString &, const QString &prompt, QString &value) override
    {
        shown << prompt;
        // A fixed name written into the out-parameter, with true returned, lets the test check
        // both the result and the value.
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
        // The hook itself returns Accepted, yet the test expects mrNo, so MessageDlg must report
        // the button clicked rather than the hook's return value.
        if (box)
            box->button(QMessageBox::No)->click();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Dialogs().MessageDlg(QStringLiteral("¿Borrar?"), mtWarning, mbYes | mbNo), mrNo);
    EXPECT_EQ(seen, QStringList{QStringLiteral("¿Borrar?")});
    SetModalHook(nullptr);
}
