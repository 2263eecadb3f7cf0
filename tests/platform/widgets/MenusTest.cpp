#include "platform/widgets/Menus.h"

#include <QActionGroup>
#include <QMenu>
#include <gtest/gtest.h>

TEST(TPopupMenu, RadioItemsShowRadioMarks)
{
    TPopupMenu popup;
    TMenuItem &root = popup.Items();
    root.Add(QStringLiteral("Copiar"));
    root.Add(QStringLiteral("Pegar"));
    TMenuItem *left = root.Add(QStringLiteral("Izquierda"));
    left->RadioItem = true;
    left->Checked = true;
    root.Add(QStringLiteral("Derecha"))->RadioItem = true;
    root.Add(QStringLiteral("-"));
    root.Add(QStringLiteral("Otra"))->RadioItem = true;

    QMenu menu;
    popup.Fill(&menu);
    const QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 6);
    // The two neighbouring radio items share one exclusive group; the one after the line has its own.
    ASSERT_NE(actions[2]->actionGroup(), nullptr);
    EXPECT_TRUE(actions[2]->actionGroup()->isExclusive());
    EXPECT_EQ(actions[2]->actionGroup(), actions[3]->actionGroup());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[3]->isChecked());
    ASSERT_NE(actions[5]->actionGroup(), nullptr);
    EXPECT_NE(actions[5]->actionGroup(), actions[2]->actionGroup());
    EXPECT_EQ(actions[0]->actionGroup(), nullptr);
}
