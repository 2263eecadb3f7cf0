/*
 * Implements the report itself: it owns its pages and other objects as components, reads and
 * writes them as XML, keeps report variables, global variables and script objects, and prepares
 * the printed pages. Calc fills bracketed names in a text from those variables, from data source
 * fields, or with the date or time. Prepare resets the script, lets each view get ready, and keeps
 * the design in a TDesignKeeper while the script and engine run. Procedures run through
 * OnRunProcedure when the host sets it, else through the report's own script.
 */
#include "platform/report/Report.h"

#include "platform/report/DataSource.h"
#include "platform/report/MemoView.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportXml.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QFile>

TrpxReport::TrpxReport(TComponent *AOwner) : TrpxComponent(AOwner), FEngine(*this) {}

TrpxReport::~TrpxReport()
{
    // Prepared copies and pages go before the objects they were made from.
    FPreparedPages.Clear();
    DestroyComponents();
}

void TrpxReport::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxComponent::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("Title"), FTitle);
    AFiler.Prop(QStringLiteral("ScriptLanguage"), FScriptLanguage);
}

std::vector<TrpxReportPage *> TrpxReport::Pages() const
{
    std::vector<TrpxReportPage *> out;
    // Only direct children that are report pages, in their order.
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto *p = dynamic_cast<TrpxReportPage *>(Object(i)))
            out.push_back(p);
    return out;
}

TrpxComponent *TrpxReport::FindObject(const QString &AName) const
{
    // An empty name finds nothing, not even an object without a name.
    if (AName.isEmpty())
        return nullptr;
    std::vector<TrpxComponent *> all;
    AllObjects(all);
    // The first match in AllObjects order, without regard to case.
    for (TrpxComponent *o : all)
        if (o->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

void TrpxReport::Clear()
{
    // Prepared pages and script state go before the components they refer to.
    FPreparedPages.Clear();
    FScriptObjects.clear();
    FScript.Clear();
    DestroyComponents();
    FVariables.clear();
    FGlobalVariables.clear();
    FScriptText.clear();
}

// --- files ---

void TrpxReport::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ERpxError(QStringLiteral("No se puede abrir el reporte %1").arg(AFileName));
    if (f.size() > rpxMaxReportFileSize)
        throw ERpxError(QStringLiteral("El reporte %1 es demasiado grande").arg(AFileName));
    LoadFromBytes(f.readAll());
    // Set only after a successful load, so a failed load keeps the earlier file name.
    FFileName = AFileName;
}

void TrpxReport::SaveToFile(const QString &AFileName) const
{
    const QByteArray bytes = SaveToBytes();
    SaveFileThroughRename(AFileName, [&](TStream &s) { s.WriteBuffer(bytes.constData(), bytes.size()); });
}

void TrpxReport::LoadFromBytes(const QByteArray &AData)
{
    Clear();
    FReading = true;
    try {
        rpxReadReport(*this, AData);
    } catch (...) {
        // On any error the half-read report is cleared and FReading is reset before the error goes
        // on, so the caller never gets a partial report.
        FReading = false;
        Clear();
        throw;
    }
    FReading = false;
}

QByteArray TrpxReport::SaveToBytes() const
{
    return rpxWriteReport(*this);
}

// --- variables ---

void TrpxReport::SetVariable(const QString &AName, const QString &AExpression)
{
    // A name that already exists, in any case, gets the new expression and keeps its first
    // spelling; a new name is appended at the end.
    for (auto &v : FVariables)
        if (v.first.compare(AName, Qt::CaseInsensitive) == 0) {
            v.second = AExpression;
            return;
        }
    FVariables.append({AName, AExpression});
}

QString TrpxReport::Variable(const QString &AName) const
{
    for (const auto &v : FVariables)
        if (v.first.compare(AName, Qt::CaseInsensitive) == 0)
            return v.second;
    return QString();
}

void TrpxReport::SetGlobalVariable(const QString &AName, const Variant &AValue)
{
    // Stored under the lower-cased name so that lookups ignore case, and passed to the script as
    // well.
    FGlobalVariables.insert(AName.toLower(), AValue);
    FScript.SetVariable(AName, AValue);
}

Variant TrpxReport::GlobalVariable(const QString &AName) const
{
    return FGlobalVariables.value(AName.toLower());
}

namespace {

// A variable's expression: a quoted text ('' inside for a quote), else the text itself.
QString evaluateExpression(const QString &AExpression)
{
    const QString e = AExpression.trimmed();
    // 'It''s' gives It's; a lone quote, or text not quoted at both ends, is returned as it stands
    // after trimming.
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        return e.mid(1, e.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return e;
}

bool isVariable(const QList<std::pair<QString, QString>> &AVariables, const QString &AName)
{
    for (const auto &v : AVariables)
        if (v.first.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString TrpxReport::Calc(const QString &AText) const
{
    QString out;
    int i = 0;
    // Copies the text up to each next [..] pair. For "Sum: [Total] [x", Total is looked up and
    // "[x" is copied as it is, because it has no closing bracket.
    while (i < AText.size()) {
        const int open = AText.indexOf(QLatin1Char('['), i);
        const int close = open < 0 ? -1 : AText.indexOf(QLatin1Char(']'), open + 1);
        if (open < 0 || close < 0) {
            out += AText.mid(i);
            break;
        }
        out += AText.mid(i, open - i);
        // Blanks inside the brackets are dropped, so [ Date ] names Date.
        const QString name = AText.mid(open + 1, close - open - 1).trimmed();
        // Lookup order is report variable, global variable, data source field, then Date and Time,
        // so a variable named Date hides the date; a name found nowhere is kept with its brackets.
        if (isVariable(FVariables, name))
            out += evaluateExpression(Variable(name));
        else if (FGlobalVariables.contains(name.toLower()))
            out += VarToStr(GlobalVariable(name));
        else if (Variant field; DataSourceField(name, field))
            out += VarToStr(field);
        else if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            out += DateToStr(Date());
        else if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            out += FormatDateTime(QStringLiteral("hh:nn:ss"), Now());
        else
            out += AText.mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

bool TrpxReport::DataSourceField(const QString &AName, Variant &AValue) const
{
    const int dot = AName.indexOf(QLatin1Char('.'));
    // No dot, or a dot in first place, means no source: "Orders.Total" splits into Orders and
    // Total, while ".Total" gives false.
    if (dot <= 0)
        return false;
    auto *source = dynamic_cast<TrpxDataSource *>(FindObject(AName.left(dot).trimmed()));
    QString field = AName.mid(dot + 1).trimmed();
    // A field in double quotes may hold blanks: Orders."Net Amount" gives the field Net Amount.
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2);
    // Also false when no object has that name or the object is not a data source.
    return source && source->FieldValue(field, AValue);
}

// --- preparing ---

namespace {

// The texts and the visibility of a report's objects as designed, kept while the report is
// prepared and given back after, also when preparing fails: what a script changes for the
// print (a memo's text, in its before-print procedure or in a chart's event) is not what
// the designer then shows and saves. An object freed meanwhile (a template of a cross-tab
// that prints another slice) is left out.
class TDesignKeeper : public TComponent {
public:
    explicit TDesignKeeper(const std::vector<TrpxComponent *> &AObjects)
    {
        for (TrpxComponent *o : AObjects) {
            auto *view = dynamic_cast<TrpxView *>(o);
            // Only views are kept, each once; other components have nothing to restore.
            if (!view || FKept.contains(o))
                continue;
            const auto *memo = dynamic_cast<const TrpxMemoView *>(view);
            FKept.insert(o, {view, view->Visible(), memo != nullptr, memo ? memo->Text() : QString()});
            // This lets Notification drop the object if it is freed during preparing, before the
            // destructor would touch it.
            o->FreeNotification(this);
        }
    }
    ~TDesignKeeper() override
    {
        // Every kept view gets its visibility back, and memos get their text back too.
        for (const TKept &k : std::as_const(FKept)) {
            k.View->SetVisible(k.Visible);
            if (k.Memo)
                static_cast<TrpxMemoView *>(k.View)->SetText(k.Text);
        }
    }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        if (Operation == opRemove)
            FKept.remove(AComponent);
        TComponent::Notification(AComponent, Operation);
    }

private:
    struct TKept {
        TrpxView *View;
        bool Visible;
        bool Memo;
        QString Text;
    };
    QHash<const TComponent *, TKept> FKept; // by the object, as its freeing tells it
};

} // namespace

bool TrpxReport::Prepare()
{
    // Each run starts from a clean terminated flag, script objects, script and notices.
    FTerminated = false;
    FScriptObjects.clear();
    FScript.Clear();
    FNotices.clear();
    std::vector<TrpxComponent *> all;
    AllObjects(all);
    for (TrpxComponent *o : all)
        if (auto *v = dynamic_cast<TrpxView *>(o))
            v->BeforeStartReport();
    // As the objects stand now (the templates their tables named and titled included),
    // they are the design.
    for (TrpxComponent *o : std::as_const(FScriptObjects))
        all.push_back(o);
    // Lives until Prepare returns, so it gives the design back after the engine, whether the
    // engine returns or throws.
    const TDesignKeeper design(all);
    PrepareScript();
    FEngine.Run();
    // False when the run was terminated.
    return !FTerminated;
}

void TrpxReport::DoBeforePrint(TrpxView *AView)
{
    // The host's callback runs first, then the object's own procedure if it names one.
    if (OnBeforePrint)
        OnBeforePrint(AView);
    if (!AView->OnBeforePrint().isEmpty()) {
        std::vector<TrpxScriptParam> params{TrpxScriptParam::Of(AView)};
        // A printed copy (a cross-tab's cell) goes by the name of the object it prints.
        RunEvent(AView->Name().isEmpty() ? FCurObject : AView->Name(), QStringLiteral("OnBeforePrint"),
                 AView->OnBeforePrint(), params);
    }
}

void TrpxReport::AddNotice(const QString &ANotice)
{
    if (!FNotices.contains(ANotice))
        FNotices << ANotice;
}

// --- script ---

void TrpxReport::PrepareScript()
{
    FScript.Prepare(*this);
}

void TrpxReport::RunProcedure(const QString &AName, std::vector<TrpxScriptParam> &AParams)
{
    if (AName.isEmpty())
        return;
    // A host handler takes the place of the report's script entirely.
    if (OnRunProcedure)
        OnRunProcedure(AName, AParams);
    else
        FScript.RunProcedure(AName, AParams);
}

bool TrpxReport::RunEvent(const QString &AObjectName, const QString &AEvent, const QString &AProcedure,
                          std::vector<TrpxScriptParam> &AParams)
{
    if (AProcedure.isEmpty())
        return false;
    // The check applies only to the report's own script; with a host handler any name is passed
    // on. A missing procedure adds one notice however often it is met, and the object prints
    // without it.
    if (!OnRunProcedure && !FScript.HasProcedure(AProcedure)) {
        AddNotice(QStringLiteral("%1 nombra en %2 el procedimiento %3, que el script del reporte no tiene: se "
                                 "imprime sin él.")
                      .arg(AObjectName, AEvent, AProcedure));
        return false;
    }
    RunProcedure(AProcedure, AParams);
    return true;
}

void TrpxReport::AddScriptObject(const QString &AName, TrpxComponent *AObject)
{
    // The key is lower-cased so that ScriptObject finds it in any case; the script gets the name
    // as given.
    FScriptObjects.insert(AName.toLower(), AObject);
    FScript.AddObject(AName, AObject);
}

void TrpxReport::RemoveScriptObject(const TrpxComponent *AObject)
{
    // Every name bound to the object is removed, and the script gets a null object under that
    // name. erase returns the next position, so the loop steps forward only when nothing was
    // erased.
    for (auto it = FScriptObjects.begin(); it != FScriptObjects.end();)
        if (it.value() == AObject) {
            FScript.AddObject(it.key(), nullptr);
            it = FScriptObjects.erase(it);
        } else {
            ++it;
        }
}

TrpxComponent *TrpxReport::ScriptObject(const QString &AName) const
{
    return FScriptObjects.value(AName.toLower());
}
