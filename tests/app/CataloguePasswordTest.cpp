// The password prompt of the catalogue of connections: what the column
// PASSWD cannot hold is refused in the prompt, with the limit, and the
// longest password it can hold is saved and read back.
#include "app/AppCipher.h"
#include "app/AppServices.h"
#include "app/Catalogue.h"
#include "app/CatalogueEditor.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

TEST(CataloguePassword, TheColumnsLimitIsToldInThePromptAndTheLongestPasswordSaved)
{
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TScriptedUi ui;
    TAppServices form(ui);
    ASSERT_TRUE(form.Connections().Conectar_Base_FireBird_Principal()); // makes the own tables
    auto *editor = dynamic_cast<TfmConexiones *>(form.Forms().FindForm(QStringLiteral("fmConexiones")));
    ASSERT_TRUE(editor);
    // A password of 32 characters is the longest the prompt accepts, as the first refusal's
    // message states, so it is both the accepted case below and the value read back at the end.
    const QString longest(32, QLatin1Char('x'));
    // The handler runs when the editor is shown modally at the end of the test, so every check
    // inside it happens during that ShowModal call.
    ui.OnForm<TfmConexiones>(QStringLiteral("fmConexiones"), [&](TfmConexiones &d) {
        // A new row with a name and an engine gives the prompt a row to write into; its PASSWD
        // stays null until a password is accepted.
        d.dsConexiones.Append();
        d.dsConexiones.SetValue(QStringLiteral("NOMBRE"), QStringLiteral("Larga"));
        d.dsConexiones.SetValue(QStringLiteral("MOTOR"), QStringLiteral("FB"));
        // The prompt is built over the editor directly instead of being shown, so AceptarClick can
        // be called again on the same instance for each case.
        TfmPasswd prompt(d);
        const struct {
            QString typed;
            const char *told; // empty: accepted
        } cases[] = {
            {QString(33, QLatin1Char('x')), "La contraseña no puede tener más de 32 caracteres."},
            {QStringLiteral("clave\u0142"), "La contraseña contiene caracteres que no se pueden guardar. Use solo "
                                            "letras, dígitos y signos del alfabeto occidental (Windows-1252)."},
            {longest, ""},
        };
        // Each case starts with no messages and an open prompt (mrNone), so a message or a result
        // left by the previous case cannot pass for this one.
        for (const auto &c : cases) {
            ui.Messages.clear();
            prompt.ModalResult = mrNone;
            prompt.Edit1 = c.typed;
            prompt.AceptarClick();
            // A non-empty told means a refusal: exactly one information message with that text,
            // the prompt still open, and PASSWD still null.
            if (*c.told) {
                EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, QString::fromUtf8(c.told)}}));
                EXPECT_EQ(prompt.ModalResult, mrNone) << "the prompt stays open";
                EXPECT_TRUE(d.dsConexiones.IsNull(QStringLiteral("PASSWD")));
            } else {
                EXPECT_TRUE(ui.Messages.empty());
                EXPECT_EQ(prompt.ModalResult, mrOk);
            }
        }
        ui.Press([&] { d.GuardarYCerrarClick(); });
        // If the save does not close the editor with mrCancel, the last message shown, if there is
        // one, is printed as the reason.
        EXPECT_EQ(d.ModalResult, mrCancel) << (ui.Messages.empty() ? "" : ui.Messages.back().Text.toStdString());
    });
    editor->ShowModal(ui);
    const QString stored =
        SelectValue(demo.Company(), QStringLiteral("SELECT PASSWD FROM QVX_CONEXIONES WHERE NOMBRE = 'Larga'")).toString();
    // The 32-character password is stored as 48 characters, which the column must hold;
    // deciphering them gives back exactly the typed text.
    EXPECT_EQ(stored.size(), 48);
    EXPECT_EQ(DescifrarTexto(stored), longest);
}

// The main connection's password goes through the same cipher: one it
// cannot hold is refused, and the stored settings stay as they were.
TEST(CataloguePassword, TheMainConnectionRefusesAPasswordOutsideTheCodePage)
{
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TScriptedUi ui;
    TAppServices form(ui);
    // Reads FB_PASS afresh on each call, so the value before the dialog and the value after it are
    // compared as stored text.
    const auto stored = [&] {
        return form.State()
            .ConfigStore
            .GetRegistryData(TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quelva\\"), QStringLiteral("FB_PASS"))
            .AsString();
    };
    const QString before = stored();
    ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
        // The character in the password lies outside the code page, so Aceptar must refuse it,
        // leaving mrNone; Cancel then closes the dialog so that ShowModal returns.
        d.Edit9 = QStringLiteral("clave\u0142");
        ui.Press([&] { d.btnAceptarClick(); });
        EXPECT_EQ(d.ModalResult, mrNone);
        d.btnCancelarClick();
    });
    form.Forms().FindForm(QStringLiteral("fmConexionPpal"))->ShowModal(ui);
    ASSERT_FALSE(ui.Messages.empty());
    // Only the start of the message is compared, because the refusal's text goes on after this
    // sentence.
    EXPECT_TRUE(ui.Messages.back().Text.startsWith(QStringLiteral("La contraseña contiene caracteres que no se pueden "
                                                                  "guardar.")));
    EXPECT_EQ(stored(), before);
}

} // namespace
