// The window of the ERP connection entry editor.
#include "app/ConnectionEntryEditor.h"
#include "app/FormViews.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows a TfmConexion as widgets. Each user edit is stored straight into the form's matching
// field, and Load copies the form's fields back into the widgets.
class TConnectionEntryView : public TFormView {
public:
    TConnectionEntryView(TfmConexion &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), entry(form)
    {
        auto *layout = new QVBoxLayout(this);
        auto *fields = new QFormLayout;
        type = new QComboBox(this);
        type->setObjectName(QStringLiteral("cbTipoConexion"));
        type->addItems(TfmConexion::TiposConexion());
        name = edit(QStringLiteral("EditNombre"));
        server = edit(QStringLiteral("EditServidor"));
        protocol = new QComboBox(this);
        protocol->setObjectName(QStringLiteral("cbProtocolo"));
        protocol->addItems(TfmConexion::Protocolos());
        folder = edit(QStringLiteral("EditCarpetaDatos"));
        // The two combo boxes get the Enter filter here; the line edits get theirs in edit().
        type->installEventFilter(this);
        protocol->installEventFilter(this);
        fields->addRow(QStringLiteral("Tipo de conexión:"), type);
        fields->addRow(QStringLiteral("Nombre:"), name);
        fields->addRow(QStringLiteral("Servidor:"), server);
        fields->addRow(QStringLiteral("Protocolo:"), protocol);
        fields->addRow(QStringLiteral("Carpeta de datos:"), folder);
        layout->addLayout(fields);
        auto *buttons = new QHBoxLayout;
        // Only Aceptar is the default button; button() turns auto-default off for all three, so
        // focus moving onto Cancelar or Eliminar does not change which button Enter would press.
        accept = button(buttons, QStringLiteral("Aceptar"), [this] { entry.btnAceptarClick(); });
        accept->setDefault(true);
        button(buttons, QStringLiteral("Cancelar"), [this] { entry.btnCancelarClick(); });
        button(buttons, QStringLiteral("Eliminar..."), [this] { entry.btnEliminarClick(); });
        layout->addLayout(buttons);

        // A change of type goes through Call, as the buttons do, because cbTipoConexionClick
        // changes which fields are enabled. The other widgets only store their value.
        connect(type, &QComboBox::activated, this, [this](int i) { Call([this, i] { entry.cbTipoConexionClick(i); }); });
        // activated and textEdited are emitted only for user actions, not for setCurrentIndex or
        // setText, so Load filling the widgets does not write back into the form.
        connect(protocol, &QComboBox::activated, this, [this](int i) { entry.cbProtocolo = i; });
        connect(name, &QLineEdit::textEdited, this, [this](const QString &t) { entry.EditNombre = t; });
        connect(server, &QLineEdit::textEdited, this, [this](const QString &t) { entry.EditServidor = t; });
        connect(folder, &QLineEdit::textEdited, this, [this](const QString &t) { entry.EditCarpetaDatos = t; });
    }

protected:
    // The data folder has no enabled flag on the form, so it stays enabled whatever the type.
    void Load() override
    {
        type->setCurrentIndex(entry.cbTipoConexion);
        name->setText(entry.EditNombre);
        name->setEnabled(entry.EditNombreEnabled);
        server->setText(entry.EditServidor);
        server->setEnabled(entry.EditServidorEnabled);
        protocol->setCurrentIndex(entry.cbProtocolo);
        protocol->setEnabled(entry.cbProtocoloEnabled);
        folder->setText(entry.EditCarpetaDatos);
    }

    // Enter moves along the fields as the entry's type allows, and last to "Aceptar".
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!IsEnterPress(event))
            return false;
        // With Modo "I", Enter in the type box goes to the name. Otherwise it goes to the server
        // for "Remota" (1) or to the protocol for "Local" (0). From the folder, or any other
        // watched widget, it goes to Aceptar.
        const bool remote = entry.cbTipoConexion == 1;
        QWidget *next = accept;
        if (watched == type)
            next = entry.Modo == QLatin1String("I") ? static_cast<QWidget *>(name)
                                                     : remote ? static_cast<QWidget *>(server) : protocol;
        else if (watched == name)
            next = remote ? static_cast<QWidget *>(server) : protocol;
        else if (watched == server)
            next = protocol;
        else if (watched == protocol)
            next = folder;
        // Returning true consumes the Enter press, so the watched widget never sees it.
        next->setFocus();
        return true;
    }

private:
    QLineEdit *edit(const QString &objectName)
    {
        auto *e = new QLineEdit(this);
        e->setObjectName(objectName);
        e->installEventFilter(this);
        return e;
    }
    QPushButton *button(QHBoxLayout *row, const QString &caption, std::function<void()> handler)
    {
        auto *b = new QPushButton(caption, this);
        // Without this, a button that takes focus would become the default and take Enter away
        // from Aceptar.
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { Call(handler); });
        return b;
    }

    TfmConexion &entry;
    QComboBox *type, *protocol;
    QLineEdit *name, *server, *folder;
    QPushButton *accept;
};

} // namespace

// The caller owns the returned view.
std::unique_ptr<TFormView> MakeConnectionEntryView(TfmConexion &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TConnectionEntryView>(form, ui, parent);
}
