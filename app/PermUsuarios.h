#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <vector>

class TAppForms;
class TAppState;

// A node of the rights tree: a command object of QVX_PERMISOS_USUARIOS.
struct TPermNode {
    QString Name;
    QString Key; // CLAVE_OBJETO; "0" for the root
    bool Checked = false;
    std::vector<TPermNode> Children;
};

// "Permisos de usuarios": which commands each ERP user may run (rows of
// QVX_DERECHOS_USUARIOS), which custom-cube types the user sees (rows of
// QVX_PERMISOS_USUARIOS_TC), and the database rights of a user.
class TfmPermUsuarios : public TAppForm {
public:
    explicit TfmPermUsuarios(TAppState &state, TAppForms &forms);

    QString TIPO_CONN; // "MSP" or "CAT", set by the opening command

    struct TUsuario {
        qint32 Id;
        QString Nombre;
    };
    std::vector<TUsuario> Usuarios; // dsUsuarios, by name
    int UsuarioActual = 0;          // the users grid's row
    TPermNode Raiz;                 // TreeView1: "Permisos" and its groups
    QString GroupBox1, GroupBox2;   // the captions that name the user
    bool ProgressVisible = false;
    int ProgressMax = 0, ProgressPos = 0;

    // The cube types of the current user (dsTiposPermitidos) and the names
    // the look-up combo offers (dsTiposCubos).
    struct TTipoPermitido {
        qint32 Id; // PERMISO_USU_TC_ID
        qint32 TipoCuboId;
        QString TipoCubo;
    };
    std::vector<TTipoPermitido> TiposPermitidos;
    QStringList TiposCubos;

    // --- handlers ---
    void SeleccionarUsuario(int row); // the users grid moved
    // A new types row with the type chosen in the look-up combo; false when
    // its post was refused.
    bool AgregarTipo(const QString &nombre);
    void EliminarTipo(int row); // Control + Delete
    void GuardarClick();
    void GuardarYContinuarClick();
    void SalirClick();
    void AplicarDerechosClick(); // "Aplicar derechos a usuarios (lectura y escritura)"

    // A node of the tree by its key; nullptr when missing.
    TPermNode *Node(const QString &key);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void OpenSystemConnection();
    void SembrarPermisos();
    void AbrirUsuarios();
    void AbrirTipos();
    void ConstruirArbol();
    void AplicarArbol();
    bool Guardar();
    void OtorgarDerechos(const QString &usuario);
    qint32 ContarDerechos(qint32 usuario, const QString &clave);
    void Exec(TFbQuery &query, const QString &sql);

    TAppState &state_;
    TAppForms &forms_;
    TFbTransaction trTrans, trTransAux, trUsuarios;
    TFbQuery IBQuery1, IBQuery2, IBQuery1Aux, dsUsuarios;
};
