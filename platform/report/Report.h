#pragma once
// A report: its pages with their bands and objects, its variables, the engine that
// prepares it and the prepared pages it yields. Read from and written to report
// files in our own XML form (extension ".rp3", ReportXml.h).

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportComponent.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportScript.h"

#include "platform/rtl/Variant.h"

#include <QHash>

#include <functional>
#include <utility>

class TrpxReportPage;

class TrpxReport : public TrpxComponent {
public:
    explicit TrpxReport(TComponent *AOwner = nullptr);
    ~TrpxReport() override;

    QString ClassName() const override { return QStringLiteral("TrpxReport"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;

    std::vector<TrpxReportPage *> Pages() const;
    // Any object of the report by name (case-insensitive), or nullptr.
    TrpxComponent *FindObject(const QString &AName) const;
    // Removes every page and object, and the variables.
    void Clear();

    // --- files ---
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;
    void LoadFromBytes(const QByteArray &AData);
    QByteArray SaveToBytes() const;
    // The file the report was last read from or, in the designer, saved to: where the
    // designer's "Guardar" writes when it is opened on the report again.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    // True while a report file is being read into the report.
    bool Reading() const { return FReading; }

    // --- variables: expressions, such as a quoted text ---
    void SetVariable(const QString &AName, const QString &AExpression);
    QString Variable(const QString &AName) const;
    const QList<std::pair<QString, QString>> &Variables() const { return FVariables; }
    // Values the running objects keep up to date (the cross-tab's RowIndex and ColumnIndex).
    void SetGlobalVariable(const QString &AName, const Variant &AValue);
    Variant GlobalVariable(const QString &AName) const;
    // Keys in lower case.
    const QHash<QString, Variant> &GlobalVariables() const { return FGlobalVariables; }
    // The text with every "[expression]" replaced by its value: a variable, a global
    // variable, a data source's field ("Name.FIELD"), Date or Time. Page numbers
    // ([Page#], [TotalPages#]) are filled in when the report is prepared; an unknown
    // name stays as it is.
    QString Calc(const QString &AText) const;

    // "Name.FIELD": the current row's field of the report's data source Name.
    bool DataSourceField(const QString &AName, Variant &AValue) const;

    // --- preparing ---
    bool Prepare();
    TrpxEngine &Engine() { return FEngine; }
    TrpxPreparedPages &PreparedPages() { return FPreparedPages; }
    const TrpxPreparedPages &PreparedPages() const { return FPreparedPages; }
    // The user stopped the report.
    bool Terminated() const { return FTerminated; }
    void Terminate() { FTerminated = true; }
    QString ProgressMessage() const { return FProgressMessage; }
    void SetProgressMessage(const QString &Value) { FProgressMessage = Value; }
    // The value and the object being printed, as report scripts see them.
    Variant LocalValue() const { return FLocalValue; }
    void SetLocalValue(const Variant &Value) { FLocalValue = Value; }
    QString CurObject() const { return FCurObject; }
    void SetCurObject(const QString &Value) { FCurObject = Value; }
    // Runs before an object prints: this hook, then the object's before-print procedure.
    std::function<void(TrpxView *)> OnBeforePrint;
    void DoBeforePrint(TrpxView *AView);
    // What the last preparing left out and why, in Spanish, each once: a procedure or a data
    // set that an object names and the report lacks.
    const QStringList &Notices() const { return FNotices; }
    void AddNotice(const QString &ANotice);

    // --- script ---
    // The report's script, compiled when the report is prepared (ReportScript.h).
    QString ScriptLanguage() const { return FScriptLanguage; }
    void SetScriptLanguage(const QString &Value) { FScriptLanguage = Value; }
    QString ScriptText() const { return FScriptText; }
    void SetScriptText(const QString &Value) { FScriptText = Value; }
    // Compiles the script with the objects named so far; raises ERpxError on an error.
    void PrepareScript();
    // Objects the script reaches by name besides the report's own (a cross-tab's templates).
    void AddScriptObject(const QString &AName, TrpxComponent *AObject);
    // An object that goes away: the script no longer reaches it.
    void RemoveScriptObject(const TrpxComponent *AObject);
    TrpxComponent *ScriptObject(const QString &AName) const;
    // Keys in lower case.
    const QHash<QString, TrpxComponent *> &ScriptObjects() const { return FScriptObjects; }
    void ClearScriptObjects() { FScriptObjects.clear(); }
    // Runs a procedure of the report's script; var parameters come back changed. A host may
    // answer instead through OnRunProcedure.
    std::function<void(const QString &AName, std::vector<TrpxScriptParam> &AParams)> OnRunProcedure;
    void RunProcedure(const QString &AName, std::vector<TrpxScriptParam> &AParams);
    // Runs the procedure that the event AEvent (the property, "OnBeforePrint") of the object
    // named AObjectName names, as RunProcedure does. A procedure the report's script lacks
    // (a report without script has none) is left out, and a notice says which object named
    // what: the print goes on. False when nothing ran.
    bool RunEvent(const QString &AObjectName, const QString &AEvent, const QString &AProcedure,
                  std::vector<TrpxScriptParam> &AParams);

    // --- output ---
    // The report's title in exported documents and in the preview.
    QString Title() const { return FTitle; }
    void SetTitle(const QString &Value) { FTitle = Value; }

private:
    QString FFileName;
    bool FReading = false;
    QString FTitle;
    QString FScriptLanguage = QStringLiteral("PascalScript");
    QString FScriptText;
    TrpxReportScript FScript;
    QList<std::pair<QString, QString>> FVariables;
    QHash<QString, Variant> FGlobalVariables; // keys in lower case
    QHash<QString, TrpxComponent *> FScriptObjects; // keys in lower case, not owned
    TrpxEngine FEngine;
    TrpxPreparedPages FPreparedPages;
    bool FTerminated = false;
    QString FProgressMessage;
    Variant FLocalValue;
    QString FCurObject;
    QStringList FNotices;
};
