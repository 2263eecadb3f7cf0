// The popup window, the node popup and its keyboard and search, on plain providers.
#include "views/tvxNodePopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sending DeferredDelete runs pending deleteLater deletions, which processEvents on its own does
// not handle here. The following processEvents then handles whatever those deletions posted.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A tree of texts: each node's Data is its text's index.
class TextTreeProvider : public TtvxCustomTreeProvider {
public:
    // Takes ownership of the tree. Every node's Data must be a valid index into ATexts.
    explicit TextTreeProvider(std::unique_ptr<TtvxTree> ATree, std::vector<QString> ATexts)
        : TtvxCustomTreeProvider(std::move(ATree)), texts(std::move(ATexts))
    {
    }
    QString GetNodeText(TtvxNode ANode) const override
    {
        // Data holds an integer index stored as a pointer, not an address, so it is cast back to
        // size_t.
        return texts[size_t(reinterpret_cast<quintptr>(N(ANode)->Data))];
    }
    // Every node is a check node, so the click and Space tests find a check box on each row.
    TtvxNodeKind GetNodeKind(TtvxNode) override { return nkCheck; }
    std::vector<QString> texts;
};

// Top-level nodes of the given texts; "a/b" puts b under the top node a (collapsed).
TextTreeProvider *treeOf(const QStringList &AItems)
{
    auto tree = std::make_unique<TtvxTree>();
    std::vector<QString> texts;
    for (const QString &item : AItems) {
        const QStringList parts = item.split(QLatin1Char('/'));
        PtvxTreeNode parent = nullptr;
        if (parts.size() == 2)
            for (PtvxTreeNode n = tree->First(); n; n = n->NextSibling)
                if (texts[size_t(reinterpret_cast<quintptr>(n->Data))] == parts[0])
                    parent = n;
        PtvxTreeNode n = tree->AddChild(parent);
        // Data is set to the index the text is about to get, so node i maps to texts[i]. Only the
        // part after the slash is stored, e.g. "Cancún" for "Sur/Cancún".
        n->Data = reinterpret_cast<void *>(quintptr(texts.size()));
        texts.push_back(parts.last());
    }
    return new TextTreeProvider(std::move(tree), texts);
}

QString textOf(TtvxCustomNodePopup &APopup, TtvxNode ANode)
{
    return ANode ? APopup.DataProvider()->GetNodeText(ANode) : QStringLiteral("<none>");
}

// The event carries only text with key code 0, so the popup must act on the text; "buen" arrives
// as one event. sendEvent delivers it at once, before the next check.
void typeText(QWidget *AWidget, const QString &AText)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, AText);
    QCoreApplication::sendEvent(AWidget, &press);
}

// Records the Cancel flag of the first CloseUp only, because ClosedUp() guards against repeated
// closes, and then lets the window close normally.
struct ProbePopup : TtvxPopupWindow {
    std::vector<bool> closes;
    void CloseUp(bool Cancel) override
    {
        if (!ClosedUp())
            closes.push_back(Cancel);
        TtvxPopupWindow::CloseUp(Cancel);
    }
};

} // namespace

// --- the window ---

TEST(TtvxPopupWindow, ShowsOnlyOnceTheEventLoopRuns)
{
    auto *p = new ProbePopup;
    // PopupAt schedules the showing rather than showing at once, which is why the window is still
    // hidden until events run.
    p->PopupAt(TPoint(40, 50));
    EXPECT_FALSE(p->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->pos(), QPoint(40, 50));
    p->CloseUp(true);
    // The popup deletes itself after CloseUp; this lets that deletion happen before the test ends.
    flushDeletes();
}

TEST(TtvxPopupWindow, RightAnchoredButtonsKeepTheirCreationOrder)
{
    TtvxPopupWindow p;
    p.SetOptions(pwoShowFooter | pwoAllowResize);
    p.resize(200, 120);
    p.AddFooterButton(0, QStringLiteral("all"), true, nullptr);
    p.AddFooterButton(3, QStringLiteral("OK"), false, nullptr);
    p.AddFooterButton(4, QStringLiteral("Cancel"), false, nullptr);
    // Footer rects are looked up by creation order (0, 1, 2), not by the ids 0, 3 and 4 passed
    // when adding.
    const TRect all = p.FooterControlRect(0), ok = p.FooterControlRect(1), cancel = p.FooterControlRect(2);
    EXPECT_EQ(all.Left, 2);
    EXPECT_LT(ok.Right, cancel.Left);
    EXPECT_LE(cancel.Right, p.SizeGripRect().Left);
    EXPECT_EQ(ok.Width(), ok.Height());
    EXPECT_EQ(p.FooterRect().Height(), 21);
    int control = -1;
    // HitTest reports the part hit and, for a footer button, its creation index: 1 for OK, not its
    // id 3.
    EXPECT_EQ(p.HitTest(ok.Left + 2, ok.Top + 2, control), pwpFooterControl);
    EXPECT_EQ(control, 1);
    EXPECT_EQ(p.HitTest(0, 5, control), pwpFrame);
    EXPECT_EQ(p.HitTest(50, 30, control), pwpBody);
    const TRect grip = p.SizeGripRect();
    EXPECT_EQ(p.HitTest(grip.Left + 3, grip.Top + 3, control), pwpResizeCorner);
}

TEST(TtvxPopupWindow, AFooterButtonClicksOnReleaseOverIt)
{
    TtvxPopupWindow p;
    p.SetOptions(pwoShowFooter);
    p.resize(200, 120);
    int clicks = 0;
    // The callback counts how many times the click fires; one press and release over the button
    // must give exactly one.
    p.AddFooterButton(3, QStringLiteral("OK"), false, [&](TtvxPopupButton *) { ++clicks; });
    const QPoint c = p.FooterControlRect(0).ToQRect().center();
    QTest::mouseMove(&p, c);
    QTest::mouseClick(&p, Qt::LeftButton, {}, c);
    EXPECT_EQ(clicks, 1);
}

TEST(TtvxPopupWindow, TheGripResizesAndTheCornerStays)
{
    auto *p = new ProbePopup;
    p->SetOptions(pwoShowFooter | pwoAllowResize);
    p->resize(200, 120);
    p->PopupAt(TPoint(30, 30));
    QCoreApplication::processEvents();
    const QPoint grip = p->SizeGripRect().ToQRect().center();
    QTest::mouseMove(p, grip);
    QTest::mousePress(p, Qt::LeftButton, {}, grip);
    // Dragging the grip by (40,25) grows 200 × 120 to 240 × 145, while the top-left corner stays
    // at (30,30).
    QTest::mouseMove(p, grip + QPoint(40, 25));
    QTest::mouseRelease(p, Qt::LeftButton, {}, grip + QPoint(40, 25));
    EXPECT_EQ(p->size(), QSize(240, 145));
    EXPECT_EQ(p->pos(), QPoint(30, 30));
    p->CloseUp(true);
    flushDeletes();
}

TEST(TtvxPopupWindow, EscapeCancelsAndAPressOutsideAccepts)
{
    struct Case {
        const char *name;
        bool escape;
        bool cancel;
    } cases[] = {{"Escape", true, true}, {"press outside", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *p = new ProbePopup;
        bool destroyed = false;
        std::vector<bool> closes;
        // OnDestroy copies the recorded closes, because the popup is gone by the time they are
        // checked.
        p->OnDestroy = [&](TtvxPopupWindow *s) {
            destroyed = true;
            closes = static_cast<ProbePopup *>(s)->closes;
        };
        QPointer<ProbePopup> alive(p);
        p->PopupAt(TPoint(10, 10));
        QCoreApplication::processEvents();
        if (c.escape)
            QTest::keyClick(p, Qt::Key_Escape);
        else
            QTest::mousePress(p, Qt::LeftButton, {}, QPoint(-20, -20));
        EXPECT_FALSE(p->isVisible());
        // The popup frees itself later, and tells its owner then.
        EXPECT_FALSE(destroyed);
        flushDeletes();
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(alive.isNull());
        // Exactly one close is recorded for either way of closing.
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0], c.cancel);
    }
}

// --- node popup: scrolling and keys ---

TEST(TtvxCustomNodePopup, TwentyFiveNodesInTenRowsScrollFrom0To15)
{
    QStringList items;
    for (int i = 0; i < 25; ++i)
        items << QStringLiteral("item %1").arg(i);
    auto *p = new TtvxCustomNodePopup;
    p->SetDataProvider(treeOf(items));
    // 25 nodes shown 10 rows at a time; 15 is 25 minus 10, and 10 is one page.
    EXPECT_EQ(p->FullRowCount(), 10);
    p->PopupAt(TPoint(0, 0));
    QCoreApplication::processEvents();
    ASSERT_NE(p->ScrollBar(), nullptr);
    EXPECT_EQ(p->GetScrollParam(0), 0);
    EXPECT_EQ(p->GetScrollParam(1), 15);
    EXPECT_EQ(p->GetScrollParam(4), 10);
    // Keys: Ctrl+End, Page Up, Up, Ctrl+Home, Page Down.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *focused;
    } steps[] = {{Qt::Key_End, Qt::ControlModifier, "item 24"}, {Qt::Key_PageUp, {}, "item 15"},
                 {Qt::Key_Up, {}, "item 14"},                   {Qt::Key_Home, Qt::ControlModifier, "item 0"},
                 {Qt::Key_PageDown, {}, "item 9"},              {Qt::Key_Down, {}, "item 10"}};
    for (const Step &s : steps) {
        QTest::keyClick(p, s.key, s.mods);
        EXPECT_EQ(textOf(*p, p->FocusedNode()), QString::fromLatin1(s.focused)) << s.focused;
    }
    // The focused row stays in view.
    EXPECT_EQ(p->FirstVisibleRow(), 1);
    p->CloseUp(true);
    flushDeletes();
}

TEST(TtvxCustomNodePopup, IncrementalSearchFindsExpandsAndKeeps)
{
    auto *p = new TtvxCustomNodePopup;
    // "Sur/Cancún" and "Sur/Mérida" become collapsed children of Sur.
    p->SetDataProvider(treeOf({"Norte", "Sur", "Sur/Cancún", "Sur/Mérida", "Centro", "Ñandú", "Ωmega", "Buen día"}));
    p->PopupAt(TPoint(0, 0));
    QCoreApplication::processEvents();
    struct Step {
        const char *typed;
        const char *focused;
        const char *search;
    } steps[] = {
        {"c", "Cancún", "c"},         // depth first: the child of Sur comes before Centro
        {"E", "Centro", "cE"},        // any case
        {"x", "Centro", "cE"},        // no match: the old match and text stay
        {"\b", "Cancún", "c"},        // Backspace shortens the search
        {"\b", "Cancún", ""},
        {"ñ", "Ñandú", "ñ"},          // beyond Latin-1 too
        {"\b", "Ñandú", ""},
        {"Ω", "Ωmega", "Ω"},
        {"\b", "Ωmega", ""},
        {"buen", "Buen día", "buen"},
        {" ", "Buen día", "buen "},   // a blank extends the search first
    };
    for (const Step &s : steps) {
        const QString typed = QString::fromUtf8(s.typed);
        // Backspace and Space go as keys; everything else goes as one text event through typeText.
        if (typed == QLatin1String("\b"))
            QTest::keyClick(p, Qt::Key_Backspace);
        else if (typed == QLatin1String(" "))
            QTest::keyClick(p, Qt::Key_Space, {});
        else
            typeText(p, typed);
        EXPECT_EQ(textOf(*p, p->FocusedNode()), QString::fromUtf8(s.focused)) << s.typed;
        EXPECT_EQ(p->SearchString(), QString::fromUtf8(s.search)) << s.typed;
    }
    // The match's collapsed parent was expanded.
    auto *tree = static_cast<TtvxCustomTreeProvider *>(p->DataProvider());
    // Searching for "c" expanded Sur so that its child Cancún could take the focus.
    EXPECT_TRUE(tree->GetNodeExpanded(tree->GetParent(tree->SearchNode(QStringLiteral("Cancún")))));
    p->CloseUp(true);
    flushDeletes();
}

TEST(TtvxCustomNodePopup, SpaceTogglesOnlyWhenTheSearchCannotGrow)
{
    auto *p = new TtvxCustomNodePopup;
    p->SetDataProvider(treeOf({"Uno", "Dos"}));
    p->PopupAt(TPoint(0, 0));
    QCoreApplication::processEvents();
    // "d" focuses Dos. "d " then matches nothing, so the following Space toggles the check instead
    // of extending the search.
    typeText(p, QStringLiteral("d"));
    auto *tree = static_cast<TtvxCustomTreeProvider *>(p->DataProvider());
    EXPECT_EQ(tree->GetNodeState(p->FocusedNode()), cbUnchecked);
    QTest::keyClick(p, Qt::Key_Space);
    EXPECT_EQ(tree->GetNodeState(p->FocusedNode()), cbChecked);
    EXPECT_EQ(p->SearchString(), QStringLiteral("d"));
    p->CloseUp(true);
    flushDeletes();
}

TEST(TtvxCustomNodePopup, CtrlClickChecksOneAndAClickOnGrayedChecks)
{
    auto *p = new TtvxCustomNodePopup;
    p->SetDataProvider(treeOf({"a", "b", "c"}));
    auto *tree = static_cast<TtvxCustomTreeProvider *>(p->DataProvider());
    // All three start checked, and then the third row is set to grayed.
    tree->SetAllNodeState(cbChecked);
    tree->SetNodeState(tree->GetVisibleByIndex(2), cbGrayed);
    p->PopupAt(TPoint(0, 0));
    QCoreApplication::processEvents();
    auto clickCheck = [&](int ARow, Qt::KeyboardModifiers AMods) {
        const TRect row = p->RowRect(ARow);
        const TRect check = p->CheckRectOf(tree->GetVisibleByIndex(ARow), row);
        // The check rect is shifted by the border width on both axes before the pointer moves
        // there.
        const QPoint at = check.ToQRect().center() + QPoint(p->GetBorderWidth(), p->GetBorderWidth());
        QTest::mouseMove(p, at);
        QTest::mouseClick(p, Qt::LeftButton, AMods, at);
    };
    clickCheck(2, {});
    EXPECT_EQ(tree->GetNodeState(tree->GetVisibleByIndex(2)), cbChecked);
    // Ctrl+click on row 1 leaves only that row checked and unchecks the others, including the one
    // just checked.
    clickCheck(1, Qt::ControlModifier);
    EXPECT_EQ(tree->GetNodeState(tree->GetVisibleByIndex(0)), cbUnchecked);
    EXPECT_EQ(tree->GetNodeState(tree->GetVisibleByIndex(1)), cbChecked);
    EXPECT_EQ(tree->GetNodeState(tree->GetVisibleByIndex(2)), cbUnchecked);
    p->CloseUp(true);
    flushDeletes();
}
