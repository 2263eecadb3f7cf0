// The window of the ERP login.
#include "app/FormViews.h"
#include "app/LoginForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The login's widgets over a TfmConfigConexion: the constructor builds them and wires each edit
// back into the form's fields, Load copies the form's fields into them, and the event filter walks
// Enter through the three fields. The view holds the form by reference, so the form must outlive
// it.
class TLoginView : public TFormView {
public:
    TLoginView(TfmConfigConexion &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), login(form)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Escriba los datos para poder iniciar sesión."), this));
        auto *fields = new QFormLayout;
        user = new QLineEdit(this);
        user->setObjectName(QStringLiteral("EditUsuario"));
        connection = new QComboBox(this);
        connection->setObjectName(QStringLiteral("ComBoxConexion"));
        connection->setContextMenuPolicy(Qt::CustomContextMenu);
        password = new QLineEdit(this);
        password->setObjectName(QStringLiteral("EditContrasenia"));
        password->setEchoMode(QLineEdit::Password);
        fields->addRow(QStringLiteral("Nombre de Usuario:"), user);
        fields->addRow(QStringLiteral("Conexión:"), connection);
        fields->addRow(QStringLiteral("Contraseña:"), password);
        layout->addLayout(fields);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        accept = new QPushButton(QStringLiteral("Aceptar"), this);
        accept->setObjectName(QStringLiteral("btnAceptar"));
        accept->setDefault(true); // Return and Enter accept
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("btnCancelar"));
        cancel->setAutoDefault(false);
        buttons->addWidget(accept);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);

        // textEdited fires only on the user's typing, not on the setText calls in Load, so
        // reloading never writes the form's fields back over themselves.
        connect(user, &QLineEdit::textEdited, this, [this](const QString &t) { login.EditUsuario = t; });
        connect(password, &QLineEdit::textEdited, this, [this](const QString &t) { login.EditContrasenia = t; });
        // clear and addItems in Load emit currentTextChanged with the first item or an empty text;
        // loadingCombo drops those so they cannot overwrite the chosen connection before
        // setCurrentIndex restores it.
        connect(connection, &QComboBox::currentTextChanged, this, [this](const QString &t) {
            if (!loadingCombo)
                login.ComBoxConexion = t;
        });
        connect(connection, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            QMenu menu(this);
            QAction *open = menu.addAction(QStringLiteral("Abrir conexión"));
            QAction *add = menu.addAction(QStringLiteral("Nueva conexión"));
            // exec blocks until the menu closes and returns the chosen action, or null when the
            // menu is dismissed, in which case neither handler runs.
            QAction *chosen = menu.exec(connection->mapToGlobal(p));
            if (chosen == open)
                Call([this] { login.AbrirConexionClick(); });
            else if (chosen == add)
                Call([this] { login.NuevaConexionClick(); });
        });
        connect(accept, &QPushButton::clicked, this, [this] { Call([this] { login.btnAceptarClick(); }); });
        connect(cancel, &QPushButton::clicked, this, [this] { Call([this] { login.btnCancelarClick(); }); });
        // The filter watches only these three widgets, so the last branch of eventFilter is
        // reached only for the password.
        for (QWidget *w : {static_cast<QWidget *>(user), static_cast<QWidget *>(connection),
                           static_cast<QWidget *>(password)})
            w->installEventFilter(this);
    }

protected:
    void Load() override
    {
        user->setText(login.EditUsuario);
        user->setEnabled(login.EditUsuarioEnabled);
        password->setText(login.EditContrasenia);
        loadingCombo = true;
        connection->clear();
        connection->addItems(login.ComBoxConexionItems);
        // indexOf gives -1 for a name not in the list, which leaves the combo with no current item
        // and an empty text.
        connection->setCurrentIndex(login.ComBoxConexionItems.indexOf(login.ComBoxConexion));
        loadingCombo = false;
        // findChild looks widgets up by object name, which is why the constructor names each
        // widget after the form field it edits; a name with no widget leaves the focus where it
        // is.
        if (QWidget *focus = findChild<QWidget *>(login.ActiveControl))
            focus->setFocus();
    }

    // Enter moves from the user to the connection and on to the password;
    // Enter in the password goes to "Aceptar" and presses it, so that one
    // Enter after the password logs in (moving the focus alone took the
    // key, and a second Enter was needed).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!IsEnterPress(event))
            return false;
        if (watched == user) {
            connection->setFocus();
        } else if (watched == connection) {
            password->setFocus();
        } else {
            accept->setFocus();
            accept->click();
        }
        // Returning true consumes the key, so the focused widget does not also act on it.
        return true;
    }

private:
    TfmConfigConexion &login;
    QLineEdit *user, *password;
    QComboBox *connection;
    QPushButton *accept;
    bool loadingCombo = false;
};

} // namespace

std::unique_ptr<TFormView> MakeLoginView(TfmConfigConexion &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TLoginView>(form, ui, parent);
}
