#include "custom/Parametros.h"

#include "custom/CubosPer.h"
#include "custom/CustomSql.h"
#include "custom/LookupValues.h"
#include "custom/NumericParam.h"
#include "custom/ParameterScan.h"
#include "custom/ParameterTypes.h"

#include "app/AppState.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/FormatSettings.h"

namespace {

const QString kParametrosInvalidos =
    QStringLiteral("Parámetros de consulta inválidos. Verifique su cubo, se cancela la operación.");

QDate today()
{
    return QDate(1899, 12, 30).addDays(qint64(Date()));
}

template <class Frame>
Frame &addFrame(std::vector<std::unique_ptr<Frame>> &table, std::vector<TParamFrame *> &scrollBox,
                std::unique_ptr<Frame> frame, const TScannedParam &p)
{
    frame->Type = p.Type;
    frame->Label1 = p.Label() + QLatin1Char(':');
    frame->NOMBRE_PARAM = p.Name;
    table.push_back(std::move(frame));
    scrollBox.push_back(table.back().get());
    return *table.back();
}

} // namespace

const QStringList TfrBoolean::Items = {QStringLiteral("Sí"), QStringLiteral("No")};

TParamFrame::~TParamFrame() = default;

TfrDinamico::TfrDinamico(TFbDatabase &database) : trTrans(&database), dsDinamico(&database, &trTrans)
{
    // The lookup is the user's own text: it may read, never change anything.
    trTrans.ReadOnly = true;
}

void TfrDinamico::Open()
{
    dsDinamico.ExecQuery();
    const int column = dsDinamico.FieldIndex(LookupField);
    if (column < 0)
        throw EFbError(QStringLiteral("Field '%1' not found").arg(LookupField));
    ServerType = LookupServerType(dsDinamico.Column(column));
    while (dsDinamico.Next()) {
        const TLookupValue value = LookupValue(dsDinamico, column);
        Items << value.Shown;
        Values << value.Sent;
    }
    dsDinamico.Close();
}

QVariant TfrDinamico::Value() const
{
    if (ItemIndex >= 0)
        return Values.value(ItemIndex);
    return ServerType.isEmpty() ? QVariant(QString()) : QVariant();
}

QString TfrDinamico::SentType(const QString &charset) const
{
    return ServerType.isEmpty() ? LookupTextType(Value(), charset) : ServerType;
}

// --- the dialog ---

TfmParametros::TfmParametros(TAppState &state, TfmCubosPer &list)
    : TAppForm(QStringLiteral("fmParametros"), QStringLiteral("Parámetros de la consulta")), state_(state), list_(list),
      session_(state)
{
}

TfmParametros::~TfmParametros()
{
    // The lookups' frames use the attachment: they go first.
    ScrollBox1.clear();
    Dinamicos.clear();
}

void TfmParametros::FormShow()
{
    EJECUTAR = false;
    numbersGiven_.clear();
    ClearValues();
    Analiza_Consulta();
}

void TfmParametros::ClearValues()
{
    if (!Firebird()) {
        for (int i = 0; i < state_.MSQuery1.Params.Count(); ++i)
            state_.MSQuery1.Params.Param(i).Clear();
        return;
    }
    TFbParams &params = state_.dsDataset.Params();
    for (int i = 0; i < params.Count(); ++i)
        params.Param(i).Clear();
}

void TfmParametros::FormClose()
{
    Inicializar_Frames();
}

void TfmParametros::Inicializar_Frames()
{
    ScrollBox1.clear();
    Fechas.clear();
    Numerics.clear();
    Strings.clear();
    Booleans.clear();
    Dinamicos.clear();
    try {
        session_.Close(); // the lists are read; nothing is left on it
    } catch (const Exception &) {
        // A lost server cannot be detached cleanly; the attachment goes either way.
    }
}

void TfmParametros::Analiza_Consulta()
{
    Inicializar_Frames();
    CONSULTA = Memo1.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const TParameterScan scan = ScanParameters(CONSULTA, Firebird());
    for (int i = 0; i < scan.FailedChecks; ++i)
        state_.Ui().Error(kParametrosInvalidos);
    for (const TScannedParam &p : scan.Params) {
        switch (p.Type.unicode()) {
        case 'F': addFrame(Fechas, ScrollBox1, std::make_unique<TfrFecha>(), p).dbFecha = today(); break;
        case 'C': addFrame(Strings, ScrollBox1, std::make_unique<TfrString>(), p); break;
        case 'N': addFrame(Numerics, ScrollBox1, std::make_unique<TfrNumeric>(), p); break;
        case 'S': addFrame(Booleans, ScrollBox1, std::make_unique<TfrBoolean>(), p); break;
        case 'D':
            if (!AddDinamico(p)) {
                ModalResult = mrCancel;
                return;
            }
            break;
        }
    }
    if (scan.FailedChecks > 0) {
        ModalResult = mrCancel;
        return;
    }
    if (ScrollBox1.empty()) {
        // Nothing to ask: the query runs at once.
        EJECUTAR = true;
        ModalResult = mrOk;
        return;
    }
    ActiveControl = QStringLiteral("ScrollBox1");
}

bool TfmParametros::AddDinamico(const TScannedParam &p)
{
    const QString &name = p.Name;
    TFbQuery &lookup = list_.IBQuery1;
    lookup.Close();
    lookup.SetSQL(QStringLiteral(
        "SELECT CONSULTA, CAMPO, CUBO_DET_ID FROM QVX_CUBO_DET WHERE CUBO_ID = :CUBO_ID AND PARAMETRO = :PARAMETRO"));
    lookup.Params.ByName(QStringLiteral("CUBO_ID")).SetAsInteger(list_.CurrentCuboId());
    lookup.Params.ByName(QStringLiteral("PARAMETRO")).SetAsString(name);
    lookup.ExecQuery();
    const bool found = lookup.Next() && lookup.FieldByName(QStringLiteral("CUBO_DET_ID")).toLongLong() != 0;
    const QString sql = found ? lookup.FieldByName(QStringLiteral("CONSULTA")).toString() : QString();
    const QString field = found ? lookup.FieldByName(QStringLiteral("CAMPO")).toString() : QString();
    lookup.Close();
    if (!found)
        return true; // no lookup list: no input line, the parameter stays null
    if (const QString refused = ConsultaRechazada(sql); !refused.isEmpty()) {
        state_.Ui().Information(refused);
        return false;
    }
    // The lookup is the user's own text: it reads with his own login's rights,
    // never with those of the login that opened the own tables.
    const QString failed =
        QStringLiteral("Campo o consulta de parámetro dinámico con error. Parámetro: ") + name + QLatin1Char('.');
    TFbDatabase *database = nullptr;
    try {
        database = &session_.Open();
    } catch (const EFbError &) {
        state_.Ui().Error(failed);
        return false;
    } catch (const Exception &e) {
        // No session to read it under, or one the server no longer lets in.
        state_.Ui().Error(QStringLiteral("La lista del parámetro %1 no se lee: %2").arg(name, e.Message));
        return false;
    }
    TfrDinamico &frame = addFrame(Dinamicos, ScrollBox1, std::make_unique<TfrDinamico>(*database), p);
    frame.dsDinamico.SetSQL(sql);
    frame.LookupField = field;
    try {
        frame.Open();
    } catch (const Exception &) {
        state_.Ui().Error(failed);
        return false;
    }
    return true;
}

template <class Params>
void TfmParametros::AssignTo(Params &params) const
{
    for (const auto &f : Fechas)
        params.ByName(f->NOMBRE_PARAM).SetAsDate(f->dbFecha);
    // The database converts the text: written plainly, whatever the separators
    // typed (Firebird's into the exact type Asigna_Valores gives it). A text
    // that is no number never goes (btnAceptarClick tells it).
    for (const auto &f : Numerics) {
        auto &param = params.ByName(f->NOMBRE_PARAM);
        if (const std::optional<QString> plain = PlainNumber(f->dbNumeric))
            param.SetAsString(*plain);
        else
            param.Clear();
    }
    for (const auto &f : Strings)
        params.ByName(f->NOMBRE_PARAM).SetAsString(f->dbString);
    for (const auto &f : Booleans)
        params.ByName(f->NOMBRE_PARAM).SetAsString(f->Value());
}

void TfmParametros::Asigna_Valores()
{
    numbersGiven_.clear();
    for (const auto &f : Numerics)
        numbersGiven_.emplace_back(f->Label1.chopped(1), f->dbNumeric);
    if (!Firebird()) {
        AssignTo(state_.MSQuery1.Params);
        return;
    }
    TFbParams &params = state_.dsDataset.Params();
    AssignTo(params);
    for (const auto &f : Dinamicos)
        params.ByName(f->NOMBRE_PARAM).Value = f->Value();
    // Each value reaches the server in the type its letter gives, as the value
    // written into the query would: a number (its plain text) compared as
    // typed, never rounded to the column it meets, and a parameter that stands
    // where nothing else types it (SELECT :N_X, 'x' || :N_X) prepared all the same.
    const QString charset = state_.dsDataset.Database()->DefaultCharacterSet();
    for (int i = 0; i < params.Count(); ++i) {
        TFbParam &param = params.Param(i);
        param.ServerType =
            ParameterServerType(param.Name, param.IsNull() ? QString() : param.Value.toString(), charset);
    }
    // A lookup's value goes in its column's type, as exactly as the column
    // holds it; a text in its own bytes.
    for (const auto &f : Dinamicos)
        params.ByName(f->NOMBRE_PARAM).ServerType = f->SentType(charset);
}

bool TfmParametros::ParametersFound() const
{
    for (const TParamFrame *f : ScrollBox1) {
        const bool found = Firebird() ? state_.dsDataset.Params().FindParam(f->NOMBRE_PARAM) != nullptr
                                      : state_.MSQuery1.Params.FindParam(f->NOMBRE_PARAM) != nullptr;
        if (found)
            continue;
        state_.Ui().Error(QStringLiteral("La consulta no recibe el valor de %1: no tiene el parámetro %2. Verifique "
                                         "su cubo, se cancela la operación.")
                              .arg(f->Label1.chopped(1), f->NOMBRE_PARAM));
        return false;
    }
    return true;
}

bool TfmParametros::NumbersTyped() const
{
    const TFormatSettings &settings = FormatSettings();
    for (const auto &f : Numerics) {
        const std::optional<QString> plain = PlainNumber(f->dbNumeric);
        if (plain && (!Firebird() || ExactNumericType(*plain)))
            continue;
        const QString line = f->Label1.chopped(1); // without its colon
        if (plain) {
            state_.Ui().Information(QStringLiteral("«%1» tiene demasiadas cifras para %2: escriba a lo sumo %3, "
                                                   "contando los decimales.")
                                        .arg(f->dbNumeric, line)
                                        .arg(kExactDigits));
        } else if (f->dbNumeric.isEmpty()) {
            state_.Ui().Information(QStringLiteral("Escriba un número en %1.").arg(line));
        } else {
            const QString group(settings.ThousandSeparator), point(settings.DecimalSeparator);
            const QString example = QLatin1Char('1') + group + QStringLiteral("000") + point + QStringLiteral("50");
            state_.Ui().Information(QStringLiteral("«%1» no es un número válido en %2. Escríbalo como %3: «%4» para "
                                                   "los miles y «%5» para los decimales.")
                                        .arg(f->dbNumeric, line, example, group, point));
        }
        return false;
    }
    return true;
}

void TfmParametros::btnAceptarClick()
{
    if (!NumbersTyped())
        return;
    if (!ParametersFound()) {
        EJECUTAR = false;
        ModalResult = mrCancel;
        return;
    }
    Asigna_Valores();
    EJECUTAR = true;
    ModalResult = mrOk;
}

void TfmParametros::btnCancelarClick()
{
    EJECUTAR = false;
    ModalResult = mrCancel;
}

// --- what the server refused ---

namespace {

// "«-1» en CUANTOS y «2» en OTRO".
QString listedValues(const std::vector<std::pair<QString, QString>> &values)
{
    QStringList items;
    for (const auto &[line, typed] : values)
        items << QStringLiteral("«%1» en %2").arg(typed, line);
    if (items.size() < 2)
        return items.join(QString());
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

} // namespace

QString TfmParametros::RefusedValues(const EFbError &AError) const
{
    if (numbersGiven_.empty())
        return {};
    switch (AError.GdsCode) {
    case isc_bad_limit_param:
    case isc_bad_skip_param: {
        // The lines whose number counts no rows: below 0, or with decimals.
        std::vector<std::pair<QString, QString>> wrong;
        for (const auto &given : numbersGiven_) {
            const QString plain = PlainNumber(given.second).value_or(QString());
            if (plain.startsWith(QLatin1Char('-')) || plain.contains(QLatin1Char('.')))
                wrong.push_back(given);
        }
        return QStringLiteral("La consulta cuenta filas (FIRST, SKIP, ROWS) con %1: escriba un número entero de 0 "
                              "en adelante.")
            .arg(listedValues(wrong.empty() ? numbersGiven_ : wrong));
    }
    case isc_exception_integer_overflow:
    case isc_exception_float_overflow:
        break;
    case isc_arith_except:
        // Also a text longer than where it goes; only a number out of range is told here.
        if (AError.Message.contains(QLatin1String("string right truncation")))
            return {};
        break;
    default:
        return {};
    }
    return QStringLiteral("Con %1 un cálculo de la consulta sale del rango de números de la base de datos: escriba "
                          "un valor menor.")
        .arg(listedValues(numbersGiven_));
}
