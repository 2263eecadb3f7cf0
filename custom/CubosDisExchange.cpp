// The designer's exchange file: a cube definition written into a copy of the
// template NuevoCubo.xml, and read back into another installation.
#include "custom/CubosDis.h"

#include "custom/CustomSql.h"
#include "custom/NuevoCuboXML.h"

#include "app/AppState.h"

#include "platform/rtl/Files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shared by export and import: XML files, starting in the program folder.
TFileDialogRequest xmlFileRequest()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Archivos XML|*.xml");
    request.DefaultExt = QStringLiteral("xml");
    request.InitialDir = ProgramFolder();
    return request;
}

} // namespace

void TfmCubosDis::ToolButton3Click()
{
    // Export writes the dataset's current values, so an unposted edit is refused rather than
    // written unsaved.
    if (dsCubo.Editing()) {
        state_.Ui().Information(QStringLiteral("Guarde su información antes de continuar."));
        return;
    }
    const QString templateFile = QDir(ProgramFolder()).filePath(QStringLiteral("NuevoCubo.xml"));
    if (!QFileInfo(templateFile).isFile()) {
        state_.Ui().Information(QStringLiteral(
            "El archivo de sistema NuevoCubo.xml no existe. Copie el archivo o reinstale la aplicación."));
        return;
    }
    TFileDialogRequest request = xmlFileRequest();
    if (!state_.Ui().SaveDialog(request) || request.FileName.isEmpty())
        return;

    TNuevoCuboXML xml;
    xml.LoadFromFile(templateFile);
    const TXMLCuboType cubo = xml.GetCubos().Cubo();
    TXMLENCABEZADOType header = cubo.ENCABEZADO();
    header.Set_ENC_CLAVE(dsCubo.AsString(QStringLiteral("CLAVE")));
    header.Set_ENC_NOMBRE(dsCubo.AsString(QStringLiteral("NOMBRE")));
    header.Set_ENC_TIPO_CUBO(dsCubo.AsString(QStringLiteral("TIPO_CUBO")));
    header.Set_ENC_CONSULTA(dsCubo.AsString(QStringLiteral("CONSULTA")));
    // Every slot is cleared first, so rows already in the template never reach the file.
    for (int slot = 1; slot <= TXMLCuboType::kDetalles; ++slot) {
        TXMLDETALLEType detail = cubo.DETALLE(slot);
        detail.Set_DET_PARAMETRO(QString());
        detail.Set_DET_CAMPO(QString());
        detail.Set_DET_CONSULTA(QString());
    }
    // The first 25 lookup rows, in the order the detail holds them; the rest are told below.
    for (int row = 0; row < dsCuboDet.RecordCount() && row < TXMLCuboType::kDetalles; ++row) {
        TXMLDETALLEType detail = cubo.DETALLE(row + 1);
        detail.Set_DET_PARAMETRO(dsCuboDet.RowValue(row, QStringLiteral("PARAMETRO")).toString());
        detail.Set_DET_CAMPO(dsCuboDet.RowValue(row, QStringLiteral("CAMPO")).toString());
        detail.Set_DET_CONSULTA(dsCuboDet.RowValue(row, QStringLiteral("CONSULTA")).toString());
    }
    xml.SaveToFile(request.FileName);
    // The grid's cursor is returned to the first lookup row.
    dsCuboDet.First();
    // The file has room for 25 lookup lists; those beyond are told, not dropped unseen.
    const int leftOut = dsCuboDet.RecordCount() - TXMLCuboType::kDetalles;
    QString told = QStringLiteral("El cubo se guardó correctamente.");
    if (leftOut > 0)
        told += QStringLiteral("\rEl archivo admite %1 listas de parámetros dinámicos: %2 de las %3 del cubo no se "
                               "escribieron.")
                    .arg(TXMLCuboType::kDetalles)
                    .arg(leftOut)
                    .arg(dsCuboDet.RecordCount());
    state_.Ui().Information(told);
}

void TfmCubosDis::ToolButton4Click()
{
    // Confirmation is asked only when a cube key is already showing.
    if (!dsCubo.AsString(QStringLiteral("CLAVE")).isEmpty() &&
        !state_.Ui().ConfirmYesNo(QStringLiteral("¿Está seguro de sustituir los datos del cubo existente?")))
        return;
    TFileDialogRequest request = xmlFileRequest();
    if (!state_.Ui().OpenDialog(request) || request.FileName.isEmpty() || !QFileInfo(request.FileName).isFile())
        return;

    TNuevoCuboXML xml;
    xml.LoadFromFile(request.FileName); // a malformed file changes nothing
    const TXMLCuboType cubo = xml.GetCubos().Cubo(); // nor does a file of another root
    const TXMLENCABEZADOType header = cubo.ENCABEZADO();
    if (header.Get_ENC_CLAVE().isEmpty() || header.Get_ENC_NOMBRE().isEmpty()) {
        state_.Ui().Information(QStringLiteral("El archivo no trae la clave y el nombre del cubo (elemento "
                                               "ENCABEZADO con ENC_CLAVE y ENC_NOMBRE). No se importó nada."));
        return;
    }
    // A text the designer would not save is not taken in either.
    const QString consulta = header.Get_ENC_CONSULTA();
    // An empty query is let through; only a non-empty text that ConsultaRechazada refuses stops
    // the import.
    if (const QString refused = ConsultaVacia(consulta) ? QString() : ConsultaRechazada(consulta); !refused.isEmpty()) {
        state_.Ui().Information(refused + QStringLiteral("\rNo se importó el cubo: sus datos quedaron como estaban."));
        return;
    }
    // The header is put in edit before the savepoint; UndoImport's Cancel drops whatever
    // ImportFrom wrote into it.
    dsCubo.Edit();
    // What the import writes can be taken back as a whole: a refused lookup
    // row leaves the cube's lookups, and its header, as they were.
    RunOnCubes(QStringLiteral("SAVEPOINT QVX_IMPORTACION"));
    try {
        if (!ImportFrom(cubo)) {
            UndoImport();
            state_.Ui().Information(QStringLiteral("No se importó el cubo: sus datos quedaron como estaban."));
            return;
        }
    } catch (...) {
        UndoImport();
        throw;
    }
    RunOnCubes(QStringLiteral("RELEASE SAVEPOINT QVX_IMPORTACION"));
    // The success message appears only when the header and any pending lookup row post.
    if (Post_Cubos())
        state_.Ui().Information(QStringLiteral("El cubo se cargó correctamente."));
}

void TfmCubosDis::RunOnCubes(const QString &sql)
{
    IBQuery2.Close();
    IBQuery2.SetSQL(sql);
    IBQuery2.ExecQuery();
    IBQuery2.Close();
}

// Replaces the cube's lookup rows and header fields from the file; it must run after the savepoint
// is set.
bool TfmCubosDis::ImportFrom(const TXMLCuboType &cubo)
{
    IBQuery2.Close();
    IBQuery2.SetSQL(QStringLiteral("DELETE FROM QVX_CUBO_DET WHERE CUBO_ID = :CUBO_ID"));
    IBQuery2.Params.ByName(QStringLiteral("CUBO_ID")).SetAsInteger(CUBO_ID);
    IBQuery2.ExecQuery();
    dsCuboDet.Close();
    // Reopened so the grid shows no rows before the file's are appended.
    dsCuboDet.Open();

    const TXMLENCABEZADOType header = cubo.ENCABEZADO();
    IBQuery2.SetSQL(QStringLiteral("SELECT TIPO_CUBO_ID FROM QVX_TIPOS_CUBOS WHERE NOMBRE = :NOMBRE "));
    IBQuery2.Params.ByName(QStringLiteral("NOMBRE")).SetAsString(header.Get_ENC_TIPO_CUBO());
    IBQuery2.ExecQuery();
    // A type name not found gives 0, which stores a null type and an empty name.
    const qint64 typeId = IBQuery2.Next() ? IBQuery2.Value(0).toLongLong() : 0;
    IBQuery2.Close();

    dsCubo.SetValue(QStringLiteral("CLAVE"), header.Get_ENC_CLAVE());
    dsCubo.SetValue(QStringLiteral("NOMBRE"), header.Get_ENC_NOMBRE());
    dsCubo.SetValue(QStringLiteral("TIPO_CUBO_ID"), typeId > 0 ? QVariant(typeId) : QVariant());
    dsCubo.SetValue(QStringLiteral("TIPO_CUBO"), typeId > 0 ? header.Get_ENC_TIPO_CUBO() : QString());
    dsCubo.SetValue(QStringLiteral("CONSULTA"), header.Get_ENC_CONSULTA());

    for (int slot = 1; slot <= TXMLCuboType::kDetalles; ++slot) {
        const TXMLDETALLEType detail = cubo.DETALLE(slot);
        // Slots without a parameter are skipped, so gaps in the file leave no empty rows.
        if (detail.Get_DET_PARAMETRO().isEmpty())
            continue;
        dsCuboDet.Append();
        // Each imported row gets a fresh id; ids from another installation are never used.
        dsCuboDet.SetValue(QStringLiteral("CUBO_DET_ID"), NewId());
        dsCuboDet.SetValue(QStringLiteral("PARAMETRO"), detail.Get_DET_PARAMETRO());
        dsCuboDet.SetValue(QStringLiteral("CAMPO"), detail.Get_DET_CAMPO());
        dsCuboDet.SetValue(QStringLiteral("CONSULTA"), detail.Get_DET_CONSULTA());
        if (!dsCuboDet.Post())
            return false; // the rest of the file is not read
    }
    return true;
}

void TfmCubosDis::UndoImport()
{
    // A pending insert is cancelled before the rollback, so it is not posted afterwards.
    if (dsCuboDet.Editing())
        dsCuboDet.Cancel();
    RunOnCubes(QStringLiteral("ROLLBACK TO SAVEPOINT QVX_IMPORTACION"));
    dsCuboDet.Close();
    // Reopened so the grid shows the lookup rows the rollback restored.
    dsCuboDet.Open();
    // Drops the header values ImportFrom set, returning to what was showing.
    dsCubo.Cancel();
    Changed();
}
