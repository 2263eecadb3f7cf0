#pragma once
// The program on the demo company as after SYSDBA's ERP login, with the
// custom cubes: what the custom cubes' test programs start from.

#include "custom/CustomCubes.h"

#include "app/AppServices.h"
#include "app/LoginForm.h"

#include "platform/firebird/FbDatabase.h"

#include <gtest/gtest.h>

inline void SignInOnTheDemoCompany(TAppServices &form, const QString &file)
{
    for (TFbDatabase *db : {&form.State().IBDatabase1, &form.State().IBDatabase2}) {
        db->DatabaseName = file;
        db->SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db->Open();
    }
    ASSERT_TRUE(form.Connections().Verifica_Tabla());
    form.State().TIPO_CONN = QStringLiteral("MSP");
    form.State().G_UsuarioId = 0;
    form.State().G_NomUsuario = QStringLiteral("SYSDBA");
    form.Forms().fmConfigConexion().EditUsuario = QStringLiteral("SYSDBA");
    form.Forms().fmConfigConexion().EditContrasenia = QStringLiteral("masterkey");
    form.State().SessionLogin = {QStringLiteral("SYSDBA"), QStringLiteral("masterkey")};
    InstallCustomCubes(form.State(), form.Forms(), form.Cubes(), form.Commands());
}
