#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbEditDataSet.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

class TAppState;

// "Catálogo Tipos de Cubos": the cube types of the connected database
// (QVX_TIPOS_CUBOS), added, renamed and deleted inside one transaction that
// only "Guardar" makes permanent.
class TfmTiposCubos : public TAppForm {
public:
    explicit TfmTiposCubos(TAppState &state);

    TFbTransaction trTrans;
    TFbEditDataSet dsTiposCubos;

    void tbAbrirClick();      // "Guardar y Cerrar"
    void ToolButton1Click();  // "Guardar"
    void tbNuevoClick();      // "Cancelar"
    bool Guardar(); // false when the edited row was refused

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool BeforePost(TFbEditDataSet &data);

    TAppState &state_;
    TFbQuery spGenId, IBQuery1;
};
