// The windows of the administration dialogs: the main connection's settings,
// the catalogue's picker and editor, the password prompts and the rights.
#include "app/AdminViews.h"

#include "app/Catalogue.h"
#include "app/CatalogueEditor.h"
#include "app/DataSetGrid.h"
#include "app/FormView.h"
#include "app/PermUsuarios.h"
#include "app/RightsCommands.h"

#include "platform/widgets/ScreenFit.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A window with the common parts: text boxes bound to the form's fields and buttons.
class TAdminView : public TFormView {
public:
    using TFormView::TFormView;

protected:
    // Adds a labelled line edit bound to a form field. Typing is copied into the field at once,
    // and the pair is remembered so Load can push the field back into the box. The field is
    // reached through its address, so it must outlive this window.
    QLineEdit *box(QFormLayout *rows, const QString &label, QString &field, bool password = false, bool readOnly = false)
    {
        auto *e = new QLineEdit(this);
        if (password)
            e->setEchoMode(QLineEdit::Password);
        e->setReadOnly(readOnly);
        rows->addRow(label, e);
        // textEdited fires only for the user's typing, not for setText, so Load's own writes never
        // echo back into the field.
        connect(e, &QLineEdit::textEdited, this, [&field](const QString &t) { field = t; });
        boxes.push_back({e, &field});
        return e;
    }
    // Adds a push button whose click runs the handler through Call. The returned button lets the
    // caller make it the default or give it a tooltip.
    QPushButton *button(QBoxLayout *row, const QString &caption, std::function<void()> handler)
    {
        auto *b = new QPushButton(caption, this);
        // Without this, whichever button has focus would take Enter; only the one marked default
        // answers it.
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { Call(handler); });
        return b;
    }
    void Load() override
    {
        // Only boxes whose text differs are rewritten, so a box being typed in keeps its cursor
        // and undo history, which setText would reset.
        for (auto &[edit, field] : boxes)
            if (edit->text() != *field)
                edit->setText(*field);
    }

private:
    std::vector<std::pair<QLineEdit *, QString *>> boxes;
};

// The main connection's settings. Server, data folder, database name and password can be edited;
// the user name is shown read-only and disabled.
class TConexionPpalView : public TAdminView {
public:
    TConexionPpalView(TfmConexionPpal &f, TUiPort &ui, QWidget *parent) : TAdminView(f, ui, parent)
    {
        auto *layout = new QVBoxLayout(this);
        auto *group = new QGroupBox(QStringLiteral("Indique los parámetros para la conexión principal Microsip:"), this);
        auto *rows = new QFormLayout(group);
        box(rows, QStringLiteral("Servidor:"), f.Edit5);
        box(rows, QStringLiteral("Carpeta de Datos:"), f.Edit6);
        box(rows, QStringLiteral("Nombre de la BD:"), f.Edit7);
        box(rows, QStringLiteral("Usuario:"), f.Edit8, false, true)->setEnabled(false);
        box(rows, QStringLiteral("Contraseña:"), f.Edit9, true);
        layout->addWidget(group);
        auto *note = new QLabel(QStringLiteral("* Esta empresa se utiliza para gestionar permisos, catálogo de conexiones "
                                               "y cubos de información de distintas bases de datos."),
                                this);
        note->setWordWrap(true);
        layout->addWidget(note);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        // Only Aceptar is the default, so Enter in any box accepts.
        button(buttons, QStringLiteral("Aceptar"), [&f] { f.btnAceptarClick(); })->setDefault(true);
        button(buttons, QStringLiteral("Cancelar"), [&f] { f.btnCancelarClick(); });
        layout->addLayout(buttons);
    }
};

// A password box and two buttons.
template <class Form>
class TPasswordView : public TAdminView {
public:
    TPasswordView(Form &f, TUiPort &ui, QWidget *parent) : TAdminView(f, ui, parent)
    {
        auto *layout = new QVBoxLayout(this);
        auto *rows = new QFormLayout;
        box(rows, f.Caption, f.Edit1, true)->setFocus(); // the question, in a label
        setMinimumWidth(420); // room for the whole title
        layout->addLayout(rows);
        auto *buttons = new QHBoxLayout;
        button(buttons, QStringLiteral("Aceptar"), [&f] { f.AceptarClick(); })->setDefault(true);
        button(buttons, QStringLiteral("Cancelar"), [&f] { f.CancelarClick(); });
        layout->addLayout(buttons);
    }
};

// Picks one catalogue entry from a combo of entry names and shows that entry's connection string
// read-only. A second tab shows the main connection's fields.
class TConexionCatView : public TAdminView {
public:
    TConexionCatView(TfmConexionCat &f, TUiPort &ui, QWidget *parent) : TAdminView(f, ui, parent), picker(f)
    {
        auto *layout = new QVBoxLayout(this);
        auto *tabs = new QTabWidget(this);
        auto *group = new QGroupBox(QStringLiteral("Base de Datos MS SQL"), this);
        auto *rows = new QFormLayout(group);
        names = new QComboBox(this);
        names->setObjectName(QStringLiteral("dbNombre"));
        connection = new QLineEdit(this);
        connection->setReadOnly(true);
        rows->addRow(QStringLiteral("Nombre:"), names);
        rows->addRow(QStringLiteral("String de Conexión:"), connection);
        tabs->addTab(group, QStringLiteral("Parámetros de conexión"));
        auto *main = new QWidget(this);
        auto *mainRows = new QFormLayout(main);
        // Read-only, so these boxes only show the form's fields and textEdited never writes to
        // them.
        box(mainRows, QStringLiteral("Servidor:"), f.Edit5, false, true);
        box(mainRows, QStringLiteral("Carpeta de Datos:"), f.Edit6, false, true);
        box(mainRows, QStringLiteral("Nombre de la BD:"), f.Edit7, false, true);
        box(mainRows, QStringLiteral("Usuario:"), f.Edit8, false, true);
        box(mainRows, QStringLiteral("Contraseña:"), f.Edit9, true, true);
        tabs->addTab(main, QStringLiteral("Conexión principal"));
        tabs->setUsesScrollButtons(false); // both captions whole
        layout->addWidget(tabs);
        setMinimumWidth(480); // room for a connection string
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        accept = button(buttons, QStringLiteral("Aceptar"), [&f] { f.btnAceptarClick(); });
        accept->setDefault(true);
        button(buttons, QStringLiteral("Cancelar"), [&f] { f.btnCancelarClick(); });
        layout->addLayout(buttons);
        // activated fires only for a user's choice, not for Load's setCurrentIndex. The chosen row
        // is stored in the form and its connection string is shown at once.
        connect(names, &QComboBox::activated, this, [this](int row) {
            picker.Row = row;
            connection->setText(picker.Entries[size_t(row)].STRING_CONN);
        });
    }

protected:
    // Refills the combo from the form's entries each time, then selects the form's row. The
    // connection box is emptied when that row lies past the last entry, and Aceptar is enabled by
    // the form's flag.
    void Load() override
    {
        TAdminView::Load();
        names->clear();
        for (const auto &e : picker.Entries)
            names->addItem(e.NOMBRE);
        names->setCurrentIndex(picker.Row);
        connection->setText(picker.Row < int(picker.Entries.size()) ? picker.Entries[size_t(picker.Row)].STRING_CONN
                                                                     : QString());
        accept->setEnabled(picker.btnAceptarEnabled);
    }

private:
    // The same form the base holds, kept with its own type so the entries, row and flag can be
    // read.
    TfmConexionCat &picker;
    QComboBox *names;
    QLineEdit *connection;
    QPushButton *accept;
};

// The rights: the users, the check-box tree of the chosen user and the cube
// types the user sees.
class TPermUsuariosView : public TAdminView {
public:
    // A tool row of save and exit buttons sits above three columns stretched 1:3:1: the users, the
    // rights tree with its progress bar, and the cube types.
    TPermUsuariosView(TfmPermUsuarios &f, TUiPort &ui, QWidget *parent) : TAdminView(f, ui, parent), perm(f)
    {
        auto *layout = new QVBoxLayout(this);
        auto *tools = new QHBoxLayout;
        button(tools, QStringLiteral("Guardar"), [&f] { f.GuardarClick(); })->setToolTip(QStringLiteral("Guardar y cerrar"));
        button(tools, QStringLiteral("Guardar y continuar"), [&f] { f.GuardarYContinuarClick(); });
        button(tools, QStringLiteral("Salir"), [&f] { f.SalirClick(); })->setToolTip(QStringLiteral("Cancelar y cerrar"));
        tools->addStretch();
        layout->addLayout(tools);
        auto *columns = new QHBoxLayout;
        users = new QListWidget(this);
        auto *usersBox = new QGroupBox(QStringLiteral("Usuarios"), this);
        (new QVBoxLayout(usersBox))->addWidget(users);
        columns->addWidget(usersBox, 1);
        rightsBox = new QGroupBox(this);
        auto *rightsColumn = new QVBoxLayout(rightsBox);
        tree = new QTreeWidget(this);
        tree->setHeaderHidden(true);
        // The permission names whole: the column takes their width and the tree scrolls.
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->header()->setStretchLastSection(false);
        progress = new QProgressBar(this);
        rightsColumn->addWidget(tree);
        rightsColumn->addWidget(progress);
        columns->addWidget(rightsBox, 3);
        typesBox = new QGroupBox(this);
        auto *typesColumn = new QVBoxLayout(typesBox);
        types = new QListWidget(this);
        typeNames = new QComboBox(this);
        typesColumn->addWidget(types);
        typesColumn->addWidget(typeNames);
        columns->addWidget(typesBox, 1);
        layout->addLayout(columns);
        layout->addWidget(new QLabel(QStringLiteral("Para eliminar un renglón en Tipos de cubos presione las teclas "
                                                    "Control + Suprimir."), this));
        layout->addWidget(new QLabel(QStringLiteral("Recuerde guardar sus cambios antes de cambiar al usuario."), this));
        FitToScreen(this, QSize(1000, 680));
        // Each list gets its own QAction, parented to it, and both run the same apply-rights
        // handler from the context menu.
        for (QWidget *w : {static_cast<QWidget *>(users), static_cast<QWidget *>(types)}) {
            auto *grant = new QAction(QStringLiteral("Aplicar derechos a usuarios (lectura y escritura)"), w);
            w->setContextMenuPolicy(Qt::ActionsContextMenu);
            w->addAction(grant);
            connect(grant, &QAction::triggered, this, [this] { Call([this] { perm.AplicarDerechosClick(); }); });
        }
        // A captionless action with Control+Delete as its shortcut removes the types list's
        // current row. With no current row, currentRow gives -1 and the form receives it
        // unchanged.
        auto *remove = new QAction(types);
        remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        types->addAction(remove);
        connect(remove, &QAction::triggered, this, [this] { Call([this] { perm.EliminarTipo(types->currentRow()); }); });
        // setCurrentRow in Load emits this signal. The loading flag, the -1 of an emptied list and
        // the comparison with the form's current user keep such programmatic changes from
        // selecting the user again.
        connect(users, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!loading && row >= 0 && row != perm.UsuarioActual)
                Call([this, row] { perm.SeleccionarUsuario(row); });
        });
        // The chosen type is passed by its text, not its index.
        connect(typeNames, &QComboBox::activated, this, [this](int i) {
            Call([this, i] { perm.AgregarTipo(typeNames->itemText(i)); });
        });
        connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
            // Check changes are ignored while Load rebuilds the tree. Otherwise the node is found
            // by the key stored in the item, its Checked follows the box, and an unknown key is
            // skipped.
            if (TPermNode *node = loading ? nullptr : perm.Node(item->data(0, Qt::UserRole).toString()))
                node->Checked = item->checkState(0) == Qt::Checked;
        });
    }

protected:
    // Rebuilds every widget from the form on each call, so the form is the only record of the
    // state.
    void Load() override
    {
        // Set for the whole rebuild so that signals fired by clear, setCurrentRow and the tree do
        // not write back into the form. It must be cleared at the end, or every later user choice
        // and check would be ignored.
        loading = true;
        users->clear();
        for (const auto &u : perm.Usuarios)
            users->addItem(u.Nombre);
        users->setCurrentRow(perm.UsuarioActual);
        // Empty group titles from the form fall back to fixed captions.
        rightsBox->setTitle(perm.GroupBox1.isEmpty() ? QStringLiteral("Permisos del usuario") : perm.GroupBox1);
        typesBox->setTitle(perm.GroupBox2.isEmpty() ? QStringLiteral("Tipos de cubos por visualizar: ") : perm.GroupBox2);
        tree->clear();
        // The tree is rebuilt from the root and fully expanded, so collapsed branches are not kept
        // from one load to the next.
        tree->addTopLevelItem(item(perm.Raiz, true));
        tree->expandAll();
        types->clear();
        for (const auto &t : perm.TiposPermitidos)
            types->addItem(t.TipoCubo);
        typeNames->clear();
        typeNames->addItems(perm.TiposCubos);
        // Visibility, maximum and position all come from the form, so the bar shows whatever the
        // form last set.
        progress->setVisible(perm.ProgressVisible);
        progress->setMaximum(perm.ProgressMax);
        progress->setValue(perm.ProgressPos);
        loading = false;
    }

private:
    // Builds an item for the node and, recursively, for its children, storing the node's key in
    // UserRole for the itemChanged lookup.
    QTreeWidgetItem *item(const TPermNode &node, bool top)
    {
        auto *i = new QTreeWidgetItem(QStringList{node.Name});
        i->setData(0, Qt::UserRole, node.Key);
        // Only leaves below the root get a check box; a branch or the root has none of its own.
        if (!top && node.Children.empty())
            i->setCheckState(0, node.Checked ? Qt::Checked : Qt::Unchecked);
        for (const TPermNode &child : node.Children)
            i->addChild(item(child, false));
        return i;
    }

    TfmPermUsuarios &perm;
    QListWidget *users, *types;
    QTreeWidget *tree;
    QProgressBar *progress;
    QGroupBox *rightsBox, *typesBox;
    QComboBox *typeNames;
    // True while Load rebuilds the widgets; the signal handlers above test it.
    bool loading = false;
};

// "Catálogo de Conexiones a BDs": the catalogue's grid. The editor offers
// only Firebird as engine; a stored password shows as stars.
std::unique_ptr<TFormView> MakeConexionesView(TfmConexiones &f, TUiPort &ui, QWidget *parent)
{
    // The password column gets a button that runs the form's password handler.
    TDataSetColumn password{QStringLiteral("PASSWD"), QStringLiteral("Contraseña"), 12, true};
    password.OnButton = [&f] { f.PasswdClick(); };
    // Any non-empty value shows as eight stars and an empty one as blank, so neither the text nor
    // its length appears in the grid.
    password.Shown = [](const QVariant &v) { return v.toString().isEmpty() ? QString() : QStringLiteral("********"); };
    std::vector<TDataSetColumn> columns = {
        {QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 20},
        {QStringLiteral("STRING_CONN"), QStringLiteral("String de Conexión"), 70},
        {QStringLiteral("MOTOR"), QStringLiteral("Motor"), 20, false, {QStringLiteral("Firebird")}, {QStringLiteral("FB")}},
        {QStringLiteral("USUARIO"), QStringLiteral("Usuario"), 12},
        password,
    };
    const std::vector<TToolBarButton> buttons = {
        {QStringLiteral("tbGuardarYCerrar"), QStringLiteral("Guardar y Cerrar"), QStringLiteral("Guardar y cerrar"),
         [&f] { f.GuardarYCerrarClick(); }},
        {QStringLiteral("tbGuardar"), QStringLiteral("Guardar"), QStringLiteral("Guardar"), [&f] { f.GuardarClick(); }},
        {QStringLiteral("tbCancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar y salir"),
         [&f] { f.CancelarClick(); }},
    };
    const QStringList notes = {
        QStringLiteral("Para eliminar un renglón presione las teclas Control + Suprimir."),
        QStringLiteral("String de Conexión Ejemplo Firebird:  servidor:C:\\Microsip datos\\Datos\\Datos.fdb  "),
        QStringLiteral("Ejemplo Microsoft SQL: Data Source = SERVIDOR; Initial Catalog= NOMBREBD"),
    };
    // Builds the shared data-set grid window over the form's dsConexiones, with these columns,
    // tool buttons and notes.
    return std::make_unique<TDataSetGridView>(f, ui, parent, f.dsConexiones, QStringLiteral("dbConexiones"),
                                              std::move(columns), buttons, notes);
}

} // namespace

// Tries each administration form type in turn with dynamic_cast and builds the matching window;
// the first match wins.
std::unique_ptr<TFormView> MakeAdminView(TAppForm &form, TUiPort &ui, QWidget *parent)
{
    if (auto *f = dynamic_cast<TfmConexionPpal *>(&form))
        return std::make_unique<TConexionPpalView>(*f, ui, parent);
    // Both password prompts share the one template view.
    if (auto *f = dynamic_cast<TfmPasswdPpal *>(&form))
        return std::make_unique<TPasswordView<TfmPasswdPpal>>(*f, ui, parent);
    if (auto *f = dynamic_cast<TfmPasswd *>(&form))
        return std::make_unique<TPasswordView<TfmPasswd>>(*f, ui, parent);
    if (auto *f = dynamic_cast<TfmConexionCat *>(&form))
        return std::make_unique<TConexionCatView>(*f, ui, parent);
    if (auto *f = dynamic_cast<TfmConexiones *>(&form))
        return MakeConexionesView(*f, ui, parent);
    if (auto *f = dynamic_cast<TfmPermUsuarios *>(&form))
        return std::make_unique<TPermUsuariosView>(*f, ui, parent);
    return nullptr;
}
