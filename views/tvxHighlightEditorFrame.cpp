/*
 * Keeps a registry from highlight rule class names to factories that build each class's editing
 * frame. It starts with the two built-in frames, and later registrations add names or replace
 * them. The frame base creates its own rule of its class and routes the rule's change
 * notifications to RuleChanged. SetHighlight copies an outside rule into that one.
 */
#include "views/tvxHighlightEditorFrame.h"

#include "views/tvxContinuousHighlightFrame.h"
#include "views/tvxRangeHighlightFrame.h"

#include "slice/tvxHighlights.h"

#include "platform/rtl/ProcessObjects.h"

#include <map>

namespace {
// The editor frame of each rule class: the built-in ones, and those registered after them.
struct TtvxHighlightEditorFrames {
    // Pre-filled, so the built-in frames exist before any call to RegisterHighlightEditorFrame.
    std::map<QString, TtvxHighlightEditorFrameFactory> FFrames{
        {QStringLiteral("TtvxContinuousHighlight"),
         [](QWidget *AOwner) { return new TtvxContinuousHighlightEditorFrame(AOwner); }},
        {QStringLiteral("TtvxRangeHighlight"),
         [](QWidget *AOwner) { return new TtvxRangeHighlightEditorFrame(AOwner); }}};
};

std::map<QString, TtvxHighlightEditorFrameFactory> &registry()
{
    // Reached through TProcessObjects instead of a namespace-scope static, so every caller gets
    // the process object's map.
    return TProcessObjects::Get<TtvxHighlightEditorFrames>().FFrames;
}
} // namespace

TtvxCustomHighlightEditorFrame::TtvxCustomHighlightEditorFrame(const QString &AClassName, QWidget *AParent)
    : QWidget(AParent)
{
    const TtvxHighlightClass *c = FindHighlightClass(AClassName);
    // Q_ASSERT checks only in debug builds; an unknown class name in a release build leaves c null
    // before the dereference.
    Q_ASSERT(c);
    FHighlight = c->Create(nullptr);
    // The OnChange hook is cleared in the destructor body, which runs before the unique_ptr member
    // frees the rule. Without that, a change during teardown would call RuleChanged on a
    // half-destroyed frame.
    FHighlight->OnChange = [this](TObject *) { RuleChanged(); };
}

TtvxCustomHighlightEditorFrame::~TtvxCustomHighlightEditorFrame()
{
    FHighlight->OnChange = nullptr;
}

void TtvxCustomHighlightEditorFrame::SetHighlight(const TtvxCustomHighlight *Value)
{
    // The frame's own rule receives the values, so edits never touch Value.
    FHighlight->Assign(Value);
    HighlightChanged();
}

QString TtvxCustomHighlightEditorFrame::GetHighlightClass() const
{
    return FHighlight->ClassName();
}

void RegisterHighlightEditorFrame(const QString &AClassName, TtvxHighlightEditorFrameFactory AFactory)
{
    // operator[] inserts a new name or overwrites an existing factory.
    registry()[AClassName] = std::move(AFactory);
}

TtvxCustomHighlightEditorFrame *CreateHighlightEditorFrame(const QString &AClassName, QWidget *AOwner)
{
    const auto found = registry().find(AClassName);
    return found == registry().end() ? nullptr : found->second(AOwner);
}
