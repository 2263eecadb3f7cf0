// The windows of the dialogs, driven with keys and clicks through the
// platform's modal hook, on the demo databases.
#include "app/AppServices.h"
#include "app/QtUiPort.h"

#include "app/MainWindow.h"

#include "views/tvxFormulaEditor.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "platform/widgets/Menus.h"

#include "AppTestSupport.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FormViews : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed"; }
    void TearDown() override { SetModalHook(nullptr); }

    template <class W>
    static W *child(QDialog *d, const char *name)
    {
        W *w = d->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    static QPushButton *button(QDialog *d, const QString &caption)
    {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }

    TDemoCopy demo;
    QStringList shown;   // the windows, in the order they opened
    QStringList boxes;   // the texts of the message boxes
    QStringList fileFolders; // the folders the file dialogs opened in
};

TEST_F(FormViews, LoginPickerAndModuleByKeysAndClicks)
{
    int logins = 0;
    SetModalHook([&](QDialog *d) -> int {
        shown << d->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            boxes << box->text();
            return QMessageBox::Ok;
        }
        if (d->objectName() == QLatin1String("fmConfigConexion")) {
            auto *user = child<QLineEdit>(d, "EditUsuario");
            EXPECT_EQ(user->text(), QStringLiteral("SYSDBA"));
            EXPECT_EQ(child<QComboBox>(d, "ComBoxConexion")->currentText(), QStringLiteral("Demo"));
            if (++logins == 1) { // no password: refused, the window stays
                QTest::mouseClick(button(d, QStringLiteral("Aceptar")), Qt::LeftButton);
                EXPECT_FALSE(d->result());
            }
            // Return moves from the user to the connection and on to the
            // password; one Return after the password logs in.
            user->setFocus();
            QTest::keyClick(user, Qt::Key_Return);
            EXPECT_EQ(d->focusWidget(), child<QComboBox>(d, "ComBoxConexion"));
            QTest::keyClick(d->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
            auto *password = child<QLineEdit>(d, "EditContrasenia");
            EXPECT_EQ(d->focusWidget(), password);
            QTest::keyClicks(password, QStringLiteral("masterkey"));
            QTest::keyClick(password, Qt::Key_Return);
            EXPECT_EQ(d->result(), QDialog::Accepted) << "one Return after the password logs in";
        } else if (d->objectName() == QLatin1String("fmEmpresas")) {
            auto *grid = child<QTableWidget>(d, "dbEmpresas");
            EXPECT_EQ(grid->rowCount(), 2);
            QTest::keyClicks(grid, QStringLiteral("S"));
            EXPECT_EQ(grid->currentRow(), 1);
            QTest::keyClicks(grid, QStringLiteral("E"));
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (auto *files = qobject_cast<QFileDialog *>(d)) {
            fileFolders << files->directory().absolutePath();
        } else if (d->objectName() == QLatin1String("fmVentas1")) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Módulo de Ventas"));
            auto *from = child<QDateEdit>(d, "dbFechaIni");
            EXPECT_EQ(from->date(), DemoLastDay());
            // The date typed over the whole text, as the user types it.
            from->setFocus();
            from->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(from, DemoLastDay().addYears(-1).toString(QStringLiteral("dd/MM/yyyy")));
            for (QRadioButton *r : d->findChildren<QRadioButton *>())
                if (r->text() == QLatin1String("Bruta"))
                    QTest::mouseClick(r, Qt::LeftButton);
            QTest::mouseClick(button(d, QStringLiteral("Aceptar")), Qt::LeftButton);
        }
        return d->result();
    });
    TQtUiPort ui;
    TAppServices form(ui);
    form.Commands().Click(QStringLiteral("Cubo11Click"));

    // The message box has no name; after the module the layout folder is
    // offered, and cancelling it keeps the cube as it stands.
    EXPECT_EQ(shown, QStringList({QStringLiteral("fmConfigConexion"), QStringLiteral(""), QStringLiteral("fmEmpresas"),
                                  QStringLiteral("fmVentas1"), QStringLiteral("QFileDialog")}));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Especifíque un usuario y una contraseña.")});
    EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("MSP"));
    EXPECT_EQ(form.State().lblEmpresa, QStringLiteral("EMPRESA_DEMO"));
    ASSERT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("TIPO_VENTA")).Value.toString(),
              QStringLiteral("B"));
    EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("FECHA_INICIAL")).Value.toDate(),
              DemoLastDay().addYears(-1));

    // The grid's cube and layout save dialogs open in the layout folder the
    // module offered, though it was cancelled.
    const QString layouts = QDir(demo.Home() + QStringLiteral("/EsquemasVentas")).absolutePath();
    TMainWindow window(form);
    TPopupMenu *saveMenu = window.ToolBar()->ButtonOf(SliceGridToolbarItems().Items(0))->DropdownMenu();
    for (int entry : {0, 1})
        saveMenu->Items().Items(entry)->Click();
    EXPECT_EQ(fileFolders, (QStringList{layouts, layouts, layouts}));
}

// The formula editor on the program's slice captions its second page with the
// slice's name, and opens whole on the screen.
TEST_F(FormViews, TheFormulaEditorNamesTheSlicePage)
{
    QStringList pages;
    QSize size;
    SetModalHook([&](QDialog *d) -> int {
        if (auto *editor = dynamic_cast<TtvxfsFormulaEditor *>(d)) {
            for (int i = 0; i < editor->ScriptPages->count(); ++i)
                pages << editor->ScriptPages->tabText(i);
            size = editor->size();
        }
        return QDialog::Rejected;
    });
    TQtUiPort ui;
    TAppServices form(ui);
    TtvxfsFormulaEditor editor;
    editor.SetScriptComponent(&form.State().tvSlice1);
    EXPECT_FALSE(editor.Edit(-1));
    EXPECT_EQ(pages, (QStringList{"common", "tvSlice1"}));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(size.width(), free.width());
    EXPECT_LE(size.height(), free.height());
}

// With no program for web pages (the offscreen desktop has none), "Ayuda" says so.
TEST_F(FormViews, HelpWithoutABrowserSaysSo)
{
    SetModalHook([&](QDialog *d) -> int {
        if (auto *box = qobject_cast<QMessageBox *>(d))
            boxes << box->text();
        return QMessageBox::Ok;
    });
    TQtUiPort ui;
    TAppServices form(ui);
    form.Commands().Click(QStringLiteral("Ayuda1Click"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Ningún programa del sistema pudo abrir la página https://quelva.mx/ayuda.")});
}

} // namespace
