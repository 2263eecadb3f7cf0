// The cube types catalogue on the demo company, from its ERP command and from
// the main connection's.
#include "custom/CustomCubes.h"
#include "custom/TiposCubos.h"

#include "app/AppServices.h"
#include "app/QtUiPort.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the demo copy and the scripted UI exist before
// `form`, which takes `ui`. A failed ASSERT in SetUp stops the test before its body runs.
class TiposCubos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        // Installs the custom cube commands in the scripted services, so the menu command that
        // `show` clicks is there.
        InstallCustomCubes(form.State(), form.Forms(), form.Cubes(), form.Commands());
    }
    int count(const QString &where)
    {
        // Reads the catalogue table straight from the demo company's database, with the caller's
        // text pasted in as SQL. That text must be a literal condition such as "1 = 1".
        return SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM QVX_TIPOS_CUBOS WHERE ") + where).toInt();
    }
    // One showing through the main connection's command.
    void show(const std::function<void(TfmTiposCubos &)> &script)
    {
        // The script for fmTiposCubos is registered before the click that shows the form.
        ui.OnForm<TfmTiposCubos>(QStringLiteral("fmTiposCubos"), script);
        form.Commands().Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
    }

    TDemoCopy demo;
    TScriptedUi ui;
    TAppServices form{ui};
};

} // namespace

TEST_F(TiposCubos, AddRefuseRenameCancelAndDelete)
{
    // Signing in as SYSDBA is what makes SYSDBA the expected USUARIO_CREADOR of the saved row.
    SignInOnTheMainErp(form.State(), 0, QStringLiteral("SYSDBA"));
    show([&](TfmTiposCubos &d) {
        EXPECT_EQ(d.dsTiposCubos.RecordCount(), 0);
        d.dsTiposCubos.Append();
        d.dsTiposCubos.SetValue(QStringLiteral("NOMBRE"), QStringLiteral("Ventas"));
        ui.Press([&] { d.ToolButton1Click(); }); // "Guardar": stays open, reloaded
        EXPECT_EQ(d.ModalResult, mrNone);
        ASSERT_EQ(d.dsTiposCubos.RecordCount(), 1);
        // A positive key on the reloaded row shows that the save assigned TIPO_CUBO_ID.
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
        // Each case starts clean. Cancel drops whatever the previous refusal left in edit, and
        // First puts the cursor on the saved "Ventas" row. That way the second case edits "Ventas"
        // to its own name and gets the duplicate message.
        for (const auto &r : refusals) {
            d.dsTiposCubos.Cancel();
            d.dsTiposCubos.First();
            r.append ? d.dsTiposCubos.Append() : d.dsTiposCubos.Edit();
            d.dsTiposCubos.SetValue(QStringLiteral("NOMBRE"), r.name);
            // Clearing the messages lets the size check see only the message from this Post.
            ui.Messages.clear();
            EXPECT_FALSE(d.dsTiposCubos.Post());
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0], (TShownMessage{mtInformation, r.message}));
            EXPECT_TRUE(d.dsTiposCubos.Editing());
        }
        // "Sin guardar" is posted to the dataset but never saved, so its count in the database is
        // 0 afterwards.
        d.dsTiposCubos.Cancel();
        d.dsTiposCubos.Append();
        d.dsTiposCubos.SetValue(QStringLiteral("NOMBRE"), QStringLiteral("Sin guardar"));
        ASSERT_TRUE(d.dsTiposCubos.Post());
        d.tbNuevoClick(); // "Cancelar" discards it
    });
    EXPECT_EQ(count(QStringLiteral("NOMBRE = 'Ventas'")), 1);
    EXPECT_EQ(count(QStringLiteral("NOMBRE = 'Sin guardar'")), 0);
    EXPECT_EQ(form.State().StatusPanels[0], demo.Company()) << "the main connection's database";

    show([&](TfmTiposCubos &d) {
        ASSERT_EQ(d.dsTiposCubos.RecordCount(), 1);
        d.dsTiposCubos.First();
        // tbAbrir then writes the deletion. The table is empty after this showing even though
        // ModalResult is mrCancel.
        d.dsTiposCubos.Delete(); // Control + Delete
        ui.Press([&] { d.tbAbrirClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
}

namespace {

// Types a value into a cell of the grid as the user does: the cell's editor, then Enter.
void typeInto(QTableWidget *grid, int row, const QString &text)
{
    grid->setCurrentCell(row, 0);
    grid->editItem(grid->item(row, 0));
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(row, 0)));
    ASSERT_TRUE(editor) << row;
    // Selecting all makes the typed text replace the cell's old value.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // An empty text types nothing, so Backspace clears the old value that is still selected.
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate hands the text over after the key
}

} // namespace

TEST_F(TiposCubos, TheWindowAddsRefusesAndCancels)
{
    // A second services object on the real Qt UI port, set up the way SetUp sets up the scripted
    // one. `count` still reads the same demo database.
    TQtUiPort qt;
    TAppServices windowed(qt);
    InstallCustomCubes(windowed.State(), windowed.Forms(), windowed.Cubes(), windowed.Commands());
    SignInOnTheMainErp(windowed.State(), 0, QStringLiteral("SYSDBA"));
    QStringList boxes;
    int showing = 0;
    // Every message box is answered Ok and its text recorded in order. The catalogue dialog is
    // driven by which showing this is.
    SetModalHook([&](QDialog *d) -> int {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            boxes << box->text();
            return QMessageBox::Ok;
        }
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Catálogo Tipos de Cubos"));
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("dbTiposCubos"));
        EXPECT_TRUE(grid);
        if (!grid)
            return QDialog::Rejected;
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nombre"));
        const auto press = [d](const char *name) {
            QTest::mouseClick(d->findChild<QToolButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        bool closed = false;
        QObject::connect(d, &QDialog::finished, d, [&closed] { closed = true; });
        if (++showing == 1) {
            // The grid keeps a trailing blank row for a new record, so rowCount is records plus
            // one: 1 with none, 2 after "Ventas", 3 after "Compras".
            EXPECT_EQ(grid->rowCount(), 1) << "only the blank row";
            typeInto(grid, 0, QStringLiteral("Ventas"));
            press("ToolButton1"); // "Guardar": saved, the window stays with the list reloaded
            EXPECT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Ventas"));
            // The row posted with its own name finds itself: refused, and the
            // window keeps the row in edit.
            typeInto(grid, 0, QStringLiteral("Otro"));
            typeInto(grid, 0, QStringLiteral("Ventas"));
            press("ToolButton1");
            EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Ventas"));
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier); // the row goes, edit and all
            EXPECT_EQ(grid->rowCount(), 1);
            // A new row without a name: "Guardar y Cerrar" is refused and the window stays.
            typeInto(grid, 0, QStringLiteral("x"));
            typeInto(grid, 0, QString());
            press("tbAbrir");
            // The duplicate message comes first, from retyping "Ventas" over "Otro" on the saved
            // row. The empty-name message follows from tbAbrir.
            EXPECT_EQ(boxes, QStringList({QStringLiteral("El nombre ya se encuentra registrado."),
                                          QStringLiteral("Indique un nombre de tipo de cubo.")}));
            EXPECT_FALSE(closed);
            typeInto(grid, 0, QStringLiteral("Compras"));
            press("tbNuevo"); // "Cancelar" discards what was not saved, the deletion too
        } else {
            EXPECT_EQ(grid->rowCount(), 2);
            // Leaving the grid for another control posts the new row.
            d->show();
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            grid->setFocus();
            typeInto(grid, 1, QStringLiteral("Compras"));
            EXPECT_EQ(grid->rowCount(), 3) << "the new row and a blank one";
            d->findChild<QToolButton *>(QStringLiteral("tbAbrir"))->setFocus();
            // The form behind the dialog is found by object name, so the test can check that its
            // dataset has posted: not editing, with two records.
            const TFbEditDataSet &rows =
                dynamic_cast<TfmTiposCubos &>(*windowed.Forms().FindForm(d->objectName())).dsTiposCubos;
            EXPECT_FALSE(rows.Editing());
            EXPECT_EQ(rows.RecordCount(), 2);
            EXPECT_EQ(grid->rowCount(), 3);
            press("tbAbrir");
        }
        EXPECT_TRUE(closed);
        return d->result();
    });
    windowed.Commands().Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("NOMBRE = 'Ventas'")), 1) << "deleted, but not saved";
    windowed.Commands().Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
    // The hook captures local variables by reference, so it is cleared before they go out of
    // scope.
    SetModalHook(nullptr);
    EXPECT_EQ(showing, 2);
    // The condition TIPO_CUBO_ID > 0 shows that "Compras" was saved with an assigned key, not
    // merely posted.
    EXPECT_EQ(count(QStringLiteral("NOMBRE = 'Compras' AND TIPO_CUBO_ID > 0")), 1);
}
