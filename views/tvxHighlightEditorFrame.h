#pragma once
// What the highlight rule editor asks of a rule's editing frame: the frame keeps its own
// rule of its class, shows it in its controls and changes it as they change. Frames are
// found by the rule's class name, so the rules know nothing of the views.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TtvxCustomHighlight;

class TtvxCustomHighlightEditorFrame : public QWidget {
public:
    // Makes the frame's own rule of the named class.
    TtvxCustomHighlightEditorFrame(const QString &AClassName, QWidget *AParent);
    ~TtvxCustomHighlightEditorFrame() override;

    // The frame's own rule.
    TtvxCustomHighlight *Highlight() const { return FHighlight.get(); }
    // Copies the rule into the frame's own and shows it.
    void SetHighlight(const TtvxCustomHighlight *Value);
    // The class name of the rules the frame edits.
    QString GetHighlightClass() const;
    // Loads the controls from the frame's rule.
    virtual void HighlightChanged() = 0;
    // Before the frame first shows: its texts once, then its controls.
    virtual void Prepare() { HighlightChanged(); }

protected:
    // The frame's rule changed, mostly through the frame's own controls: by default every
    // control is loaded again.
    virtual void RuleChanged() { HighlightChanged(); }

    std::unique_ptr<TtvxCustomHighlight> FHighlight;
};

using TtvxHighlightEditorFrameFactory = std::function<TtvxCustomHighlightEditorFrame *(QWidget *AOwner)>;
// A frame for the rules of a class; a later registration of the class replaces the first.
void RegisterHighlightEditorFrame(const QString &AClassName, TtvxHighlightEditorFrameFactory AFactory);
// A new frame for the class, or nullptr when none is registered.
TtvxCustomHighlightEditorFrame *CreateHighlightEditorFrame(const QString &AClassName, QWidget *AOwner);
