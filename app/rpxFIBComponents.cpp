/*
 * Implements the report engine's Firebird add-in. Each TrpxFIBComponents saves the one that was
 * current before it and makes itself current, in a process-wide TFIBState that also holds the
 * select check; queries look up the current one only when they open. A TrpxFIBQuery opens on
 * demand from First or FieldValue: it checks its text, asks the current add-in whether the session
 * may query, takes its login, attaches a database of its own, starts a read-only transaction and
 * opens the data set. Close takes these down again, and any failure in Open closes what was built
 * before the error reaches the caller as ERpxError.
 */
#include "app/rpxFIBComponents.h"

#include "app/SessionDatabase.h"

#include "platform/report/PropFiler.h"
#include "platform/report/ReportRegistry.h"
#include "platform/rtl/ProcessObjects.h"

namespace {

// One per process, reached through TProcessObjects: the newest add-in alive and the select check
// every query must pass.
struct TFIBState {
    TrpxFIBComponents *Current = nullptr;
    TrpxFIBComponents::TSelectCheck Check;
};

TFIBState &state()
{
    return TProcessObjects::Get<TFIBState>();
}

struct TFIBRegistration {
    TFIBRegistration()
    {
        TrpxObjectInfo info;
        info.ClassName = QStringLiteral("TrpxFIBQuery");
        info.Create = [](TComponent *AOwner) { return new TrpxFIBQuery(AOwner); };
        info.Categories = {QStringLiteral("data pages"), QStringLiteral("dialog pages")};
        rpx::RegisterObject(info);
    }
};

} // namespace

// --- the add-in ---

TrpxFIBComponents::TrpxFIBComponents() : FOldComponents(state().Current)
{
    // FOldComponents already holds the previous current one, so nested add-ins stack and the
    // newest wins.
    state().Current = this;
}

TrpxFIBComponents::~TrpxFIBComponents()
{
    // Only the current add-in hands the place back to its predecessor; destroying an older one
    // while a newer one is current leaves Current alone.
    if (TFIBState *s = TProcessObjects::Find<TFIBState>(); s && s->Current == this)
        s->Current = FOldComponents;
}

TrpxFIBComponents *TrpxFIBComponents::Current()
{
    return state().Current;
}

void TrpxFIBComponents::SetSelectCheck(TSelectCheck ACheck)
{
    state().Check = std::move(ACheck);
}

void TrpxFIBComponents::CheckSelect(const QString &ASql)
{
    const TSelectCheck &check = state().Check;
    // The check is required: with none installed, every query is refused.
    if (!check)
        throw ERpxError(QStringLiteral("El reporte no puede leer datos: falta la revisión de consultas."));
    // An empty answer lets the text run; any other text becomes the error's message.
    const QString refusal = check(ASql);
    if (!refusal.isEmpty())
        throw ERpxError(refusal);
}

void rpxRegisterFIBComponents()
{
    TProcessObjects::Get<TFIBRegistration>();
}

// --- the query ---

TrpxFIBQuery::TrpxFIBQuery(TComponent *AOwner) : TrpxDialogComponent(AOwner) {}

TrpxFIBQuery::~TrpxFIBQuery()
{
    Close();
}

void TrpxFIBQuery::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxDialogComponent::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("SQL"), FSQL);
}

void TrpxFIBQuery::SetSQL(const QString &Value)
{
    // Closing first keeps an open data set from ever holding the rows of a text other than FSQL.
    Close();
    FSQL = Value;
}

void TrpxFIBQuery::Close()
{
    // Dependents go first: the data set, then its transaction (rolled back, as it only read), then
    // the attachment. Each step checks or resets for null, so closing a query that is already
    // closed does nothing.
    FDataSet.reset();
    if (FTransaction)
        FTransaction->Rollback();
    FTransaction.reset();
    if (FDatabase)
        FDatabase->Close();
    FDatabase.reset();
}

// An attachment of the query's own, so that it reads with the rights of the
// login it is given and with no other: never on a connection of the program,
// which may have logged in as someone else.
void TrpxFIBQuery::Attach(const TrpxFIBLogin &ALogin)
{
    // Both checks run before anything is attached.
    if (ALogin.DatabaseName.isEmpty())
        throw ERpxError(QStringLiteral("La consulta %1 del reporte no tiene una conexión abierta.").arg(Name()));
    if (ALogin.User.isEmpty())
        throw ERpxError(QStringLiteral("La consulta %1 del reporte no se ejecuta: %2").arg(Name(), kNecesitaSesionMicrosip));
    FDatabase = std::make_unique<TFbDatabase>();
    FDatabase->DatabaseName = ALogin.DatabaseName;
    FDatabase->SetLoginParams(ALogin.User, ALogin.Password);
    try {
        FDatabase->Open();
    } catch (const EFbError &e) {
        // A refused login becomes the session message; any other Firebird error is rethrown
        // unchanged.
        if (e.LoginRefused())
            throw ERpxError(
                QStringLiteral("La consulta %1 del reporte no se ejecuta: %2").arg(Name(), kSesionRechazada));
        throw;
    }
}

void TrpxFIBQuery::Open()
{
    // The text is checked before any login is asked for or any attachment is made.
    Close();
    TrpxFIBComponents::CheckSelect(FSQL);
    TrpxFIBComponents *components = TrpxFIBComponents::Current();
    if (!components || !components->Login)
        throw ERpxError(QStringLiteral("La consulta %1 del reporte no tiene una conexión abierta.").arg(Name()));
    if (components->QueryRight)
        if (const QString refusal = components->QueryRight(); !refusal.isEmpty())
            throw ERpxError(QStringLiteral("La consulta %1 del reporte no se ejecuta: %2").arg(Name(), refusal));
    try {
        Attach(components->Login());
        FTransaction = std::make_unique<TFbTransaction>(FDatabase.get());
        FTransaction->ReadOnly = true;
        FTransaction->StartTransaction();
        FDataSet = std::make_unique<TFbDataSet>();
        FDataSet->SetDatabase(FDatabase.get());
        FDataSet->SetTransaction(FTransaction.get());
        FDataSet->SetSelectSQL(FSQL);
        FDataSet->Open();
    } catch (const ERpxError &) {
        Close();
        throw;
    } catch (const Exception &e) {
        Close();
        throw ERpxError(QStringLiteral("La consulta %1 del reporte no se pudo ejecutar: %2").arg(Name(), e.Message));
    }
}

void TrpxFIBQuery::First()
{
    // A closed query opens here; an open one goes back to its first row.
    if (!FDataSet)
        Open();
    else
        FDataSet->First();
}

void TrpxFIBQuery::Next()
{
    // On a closed query Next does nothing, and Eof answers true, so a report's row loop ends.
    if (FDataSet)
        FDataSet->Next();
}

bool TrpxFIBQuery::Eof() const
{
    return !FDataSet || FDataSet->Eof();
}

bool TrpxFIBQuery::FieldValue(const QString &AField, Variant &AValue)
{
    // Reading a field opens the query if needed; an unknown field or a position past the last row
    // answers false and leaves AValue as it was.
    if (!FDataSet)
        First();
    TField *field = FDataSet->FindField(AField);
    if (!field || FDataSet->Eof())
        return false;
    AValue = field->Value();
    return true;
}
