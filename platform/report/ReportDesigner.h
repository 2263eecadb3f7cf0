#pragma once
// The report designer: a window over a report template with one tab per page
// (the bands and their objects to scale), a tab for the report's script, the
// palette of the objects the report layer knows, and the object inspector. A
// double click opens an object's component editor; the template is opened from
// and saved to report files.

#include <QDialog>
#include <QString>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class TrpxComponent;
class TrpxDesignerPage;
class TrpxObjectInspector;
class TrpxReport;

// The designer's settings: what a new template starts with and the file extension.
class TrpxDesigner {
public:
    QString DefaultScriptLanguage = QStringLiteral("PascalScript");
    double PaperWidth = 210, PaperHeight = 297; // A4 portrait, millimetres
    double Margin = 10;                        // every side, millimetres
    QString TemplateExt = QStringLiteral("rp3");

    // A report without pages gets one page in these settings and the default script language.
    void PrepareReport(TrpxReport &AReport) const;
    // Shows the designer on the report modally; true when the report was changed.
    bool ShowModal(TrpxReport &AReport, QWidget *AParent = nullptr) const;
};

class TrpxDesignerForm : public QDialog {
    Q_OBJECT
public:
    TrpxDesignerForm(TrpxReport &AReport, const TrpxDesigner &ASettings, QWidget *AParent = nullptr);

    TrpxReport &Report() const { return FReport; }
    // The report was changed while the window was open (saved or not).
    bool Modified() const { return FModified; }
    // Changed since it was last saved or opened: the title ends in "*".
    bool Unsaved() const { return FUnsaved; }
    int PageCount() const;
    TrpxDesignerPage *DesignPage(int AIndex) const;
    TrpxObjectInspector *Inspector() const { return FInspector; }
    QTabWidget *Tabs() const { return FTabs; }
    QPlainTextEdit *ScriptEdit() const { return FScriptEdit; }
    QComboBox *ScriptLanguage() const { return FScriptLanguage; }
    QToolBar *Palette() const { return FPalette; }

    // The next click on the page shown inserts an object of the class (the palette's buttons).
    void InsertClick(const QString &AClassName);
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    // Writes the template; false (after the message) when it cannot be written.
    bool SaveTo(const QString &AFileName);
    // The object's component editor (a memo's text when it has none).
    void EditObject(TrpxComponent *AObject);
    // Closing with unsaved changes asks first: save them, drop them (the template goes back
    // to what was last opened or saved) or stay in the designer.
    void done(int AResult) override;

private:
    void BuildToolBar(QToolBar *ABar);
    void BuildPalette();
    QWidget *BuildScriptPage();
    void TakeScript();
    void ShowReport();
    void SetModified();
    void UpdateCaption();

    TrpxReport &FReport;
    const TrpxDesigner &FSettings;
    QString FFileName;
    QByteArray FSavedBytes; // the template as last opened or saved
    bool FModified = false;
    bool FUnsaved = false;
    QTabWidget *FTabs;
    QToolBar *FPalette;
    TrpxObjectInspector *FInspector;
    QPlainTextEdit *FScriptEdit = nullptr;
    QComboBox *FScriptLanguage = nullptr;
};
