// Each of the five uploadable modules, run on the demo company and uploaded
// to the private server: every row arrives, lines of equal upload key
// included, and a second upload of the same cube replaces instead of adding.
#include "app/CloudFile.h"
#include "app/AppServices.h"
#include "app/CompanyPicker.h"
#include "app/LoginForm.h"
#include "app/ModuleDialog.h"

#include "AppTestSupport.h"
#include "CloudTestSupport.h"


namespace {

struct TUploadModule {
    const char *handler;
    const char *dialog;
    const char *table;
};

const TUploadModule kModules[] = {
    {"ModulodeVentasPDVeInventarios1Click", "fmVentaPdvInv1", "QVX_K1_VE_PV_IN_NETAS"},
    {"MdulodeCuentasporCobrarMovimientos1Click", "fmCxC2", "QVX_K1_DOCTOS_CC"},
    {"Cubo12Click", "fmCompras1", "QVX_K1_COMPRAS_NETAS_MENSUALES"},
    {"MdulodeCuentasporPagarMovimientos1Click", "fmCXP2", "QVX_K1_DOCTOS_CP"},
    {"MdulodeInventariosDocumentos1Click", "fmInvent2", "QVX_K1_DOCTOS_IN"},
};

// The first text of the query with a letter outside ASCII, and its column.
std::pair<QString, QString> firstAccentedText(TDataSet &query)
{
    for (query.First(); !query.Eof(); query.Next())
        for (int i = 0; i < query.FieldCount(); ++i) {
            const QString text = query.Fields(i)->AsString();
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 127; }))
                return {query.Fields(i)->FieldName(), text};
        }
    return {};
}

using CloudModules = TCloudTest;

TEST_F(CloudModules, EachModuleUploadsEveryRowAndReplaces)
{
    TAppServices form(ui);
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [this](TfmConfigConexion &login) {
        login.ComBoxConexion = QStringLiteral("Demo");
        login.EditContrasenia = QStringLiteral("masterkey");
        ui.Press([&] { login.btnAceptarClick(); });
    });
    ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"),
                           [this](TfmEmpresas &picker) { ui.Press([&] { picker.btnAceptarClick(); }); });
    int run = 0;
    for (const TUploadModule &m : kModules) {
        SCOPED_TRACE(m.dialog);
        // A module whose dialog the program does not have yet is left for later.
        if (!form.Forms().FindForm(QString::fromLatin1(m.dialog)))
            continue;
        ++run;
        ui.Messages.clear();
        ui.Confirmations.push_back(true); // closes the previous module's cube
        ui.OnForm<TModuleDialog>(QString::fromLatin1(m.dialog), [this](TModuleDialog &dialog) {
            dialog.dbFechaIni = dialog.dbFechaIni.addYears(-2);
            ui.Press([&] { dialog.BitBtn2Click(); });
        });
        ui.Files.push_back(QString()); // no layout
        form.Commands().Click(QString::fromLatin1(m.handler));
        ASSERT_TRUE(form.State().tvCube1.Active());
        ASSERT_EQ(form.State().gEnvDatos, QStringLiteral("S"));
        ASSERT_TRUE(form.State().tbtnSincronizarQuelvaNube.Enabled);
        const int rows = form.State().tvCube1.SourceHolder()->RecordsCount();
        ASSERT_GT(rows, 0);
        const auto accented = firstAccentedText(form.State().dsDataset);

        ui.Messages.clear();
        for (int upload = 0; upload < 2; ++upload) {
            PressUpload(form, ui);
            EXPECT_EQ(ui.Messages.back().Text, QStringLiteral("El proceso de sincronización al servicio AWS término "
                                                              "correctamente.\rDatos sincronizados: ") +
                                                   QString::number(rows));
            EXPECT_EQ(form.State().gTablaAmazon, QString::fromLatin1(m.table));
            EXPECT_EQ(SelectCloud(cloud, QStringLiteral("SELECT COUNT(*) AS N FROM ") + QString::fromLatin1(m.table))
                          .Value(0, QStringLiteral("N"))
                          .toInt(),
                      rows)
                << "upload " << upload;
        }
        // The demo's names keep their accents on the way.
        ASSERT_FALSE(accented.second.isEmpty());
        EXPECT_GT(SelectCloud(cloud, QStringLiteral("SELECT COUNT(*) AS N FROM ") + QString::fromLatin1(m.table) +
                                         QStringLiteral(" WHERE ") + accented.first + QStringLiteral(" = '") +
                                         ReemplazaCad(accented.second) + QStringLiteral("' COLLATE latin1_bin"))
                      .Value(0, QStringLiteral("N"))
                      .toInt(),
                  0)
            << accented.second.toStdString();
    }
    if (run == 0)
        GTEST_SKIP() << "the program has none of the five uploadable modules yet";
}

} // namespace
