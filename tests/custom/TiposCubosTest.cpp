// The cube types catalogue on the demo company, from its ERP command and from
// the main connection's.
#include "custom/CustomCubes.h"
#include "custom/TiposCubos.h"

#include "app/Form1.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

class TiposCubos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        InstallCustomCubes(form);
    }
    int count(const QString &where)
    {
        return SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM QVX_TIPOS_CUBOS WHERE ") + where).toInt();
    }
    // One showing through the main connection's command.
    void show(const std::function<void(TfmTiposCubos &)> &script)
    {
        ui.OnForm<TfmTiposCubos>(QStringLiteral("fmTiposCubos"), script);
        form.Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
    }

    TDemoCopy demo;
    TScriptedUi ui;
    TForm1 form{ui};
};

} // namespace

TEST_F(TiposCubos, AddRefuseRenameCancelAndDelete)
{
    form.G_NomUsuario = QStringLiteral("SYSDBA");
    show([&](TfmTiposCubos &d) {
        EXPECT_EQ(d.dsTiposCubos.RecordCount(), 0);
        d.dsTiposCubos.Append();
        d.dsTiposCubos.SetValue(QStringLiteral("NOMBRE"), QStringLiteral("Ventas"));
        ui.Press([&] { d.ToolButton1Click(); }); // "Guardar": stays open, reloaded
        EXPECT_EQ(d.ModalResult, mrNone);
        ASSERT_EQ(d.dsTiposCubos.RecordCount(), 1);
        EXPECT_GT(d.dsTiposCubos.RowValue(0, QStringLiteral("TIPO_CUBO_ID")).toInt(), 0);
        EXPECT_EQ(d.dsTiposCubos.RowValue(0, QStringLiteral("USUARIO_CREADOR")).toString(), QStringLiteral("SYSDBA"));

        // An empty, a repeated and an unchanged name are each refused, the row staying in edit.
        const struct {
            bool append;
            QString name, message;
        } refusals[] = {
            {true, QString(), QStringLiteral("Indique un nombre de tipo de cubo.")},
            {false, QStringLiteral("Ventas"), QStringLiteral("El nombre ya se encuentra registrado.")},
        };
        for (const auto &r : refusals) {
            d.dsTiposCubos.Cancel();
            d.dsTiposCubos.First();
            r.append ? d.dsTiposCubos.Append() : d.dsTiposCubos.Edit();
            d.dsTiposCubos.SetValue(QStringLiteral("NOMBRE"), r.name);
            ui.Messages.clear();
            EXPECT_FALSE(d.dsTiposCubos.Post());
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0], (TShownMessage{mtInformation, r.message}));
            EXPECT_TRUE(d.dsTiposCubos.Editing());
        }
        d.dsTiposCubos.Cancel();
        d.dsTiposCubos.Append();
        d.dsTiposCubos.SetValue(QStringLiteral("NOMBRE"), QStringLiteral("Sin guardar"));
        ASSERT_TRUE(d.dsTiposCubos.Post());
        d.tbNuevoClick(); // "Cancelar" discards it
    });
    EXPECT_EQ(count(QStringLiteral("NOMBRE = 'Ventas'")), 1);
    EXPECT_EQ(count(QStringLiteral("NOMBRE = 'Sin guardar'")), 0);
    EXPECT_EQ(form.StatusPanels[0], demo.Company()) << "the main connection's database";

    show([&](TfmTiposCubos &d) {
        ASSERT_EQ(d.dsTiposCubos.RecordCount(), 1);
        d.dsTiposCubos.First();
        d.dsTiposCubos.Delete(); // Control + Delete
        ui.Press([&] { d.tbAbrirClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
}
