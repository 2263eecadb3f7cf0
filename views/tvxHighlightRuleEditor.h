#pragma once
// The highlight rule editor: one page per registered rule class, each holding that class's
// frame, chosen by a radio button, and the kinds of cells the rule applies to. The frames
// work on copies; OK answers the copy of the page shown.

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TtvxCustomHighlight;
class TtvxCustomHighlightEditorFrame;

class TtvxHighlightRuleEditorDialog : public QDialog {
public:
    explicit TtvxHighlightRuleEditorDialog(QWidget *AOwner = nullptr);

    // Shows the rule on its class's page. Cancel answers ARule itself; OK the copy of the
    // page shown, with the "Apply to" checks. That copy belongs to the dialog, which frees
    // itself (and the copy) once control is back in the event loop: copy it at once.
    TtvxCustomHighlight *Execute(TtvxCustomHighlight *ARule);

    struct TRuleRec {
        QString RuleClass;
        QRadioButton *Radio;
        QWidget *TabSheet;
        TtvxCustomHighlightEditorFrame *Frame;
    };
    const std::vector<TRuleRec> &Rules() const { return FRules; }
    int ActivePage() const;
    // Shows a class's page (a click on its radio button).
    void ActivatePage(int AIndex);

    QStackedWidget *Pages;
    QWidget *pApplyTo;
    QListWidget *clbApplyTo;
    QPushButton *OkBtn, *CancelBtn;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void AddRulePage(const QString &AClassName, const QString &ACaption);
    // The dialog takes the size the shown frame needs.
    void FitToFrame();

    std::vector<TRuleRec> FRules;
};
