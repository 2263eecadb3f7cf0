/*
 * Checks how TPopupMenu copies its item tree into a QMenu through Fill. Every item, the "-" line
 * included, becomes one action. A run of adjacent radio items shares one exclusive QActionGroup,
 * and a line starts a new run. Checked states are carried over. Each item's icon comes from the
 * popup's image list by ImageIndex, in sub-menus as well.
 */
#include "platform/widgets/Menus.h"

#include "platform/graphics/ImageList.h"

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
    // The "-" item becomes an action of its own; it is counted among the six and breaks the run of
    // radio items.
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
    // A plain item is put in no group.
    EXPECT_EQ(actions[0]->actionGroup(), nullptr);
}

// Each item shows the image its index names in the menu's list, sub-menus included;
// an index outside the list, -1 or a menu without a list show none.
TEST(TPopupMenu, ItemsShowTheImagesOfTheMenusList)
{
    TImageList images(16, 16);
    for (QColor c : {QColor(Qt::red), QColor(Qt::green)}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(c);
        images.AddImage(image);
    }
    // Index 2 lies one past the end of the two-image list, -1 names no image, and a null list
    // shows nothing whatever the index.
    const struct {
        const TImageList *Images;
        int ImageIndex;
        bool Shown;
    } cases[] = {{&images, 0, true}, {&images, 1, true}, {&images, 2, false}, {&images, -1, false},
                 {nullptr, 0, false}};
    for (const auto &c : cases) {
        TPopupMenu popup;
        popup.Images = c.Images;
        TMenuItem *item = popup.Items().Add(QStringLiteral("Copiar"));
        item->ImageIndex = c.ImageIndex;
        TMenuItem *parent = popup.Items().Add(QStringLiteral("Alineación"));
        TMenuItem *radio = parent->Add(QStringLiteral("izquierda"));
        radio->RadioItem = true;
        radio->ImageIndex = c.ImageIndex;

        QMenu menu;
        popup.Fill(&menu);
        ASSERT_EQ(menu.actions().size(), 2);
        // value(0) gives nullptr rather than an out-of-range access when the sub-menu has no
        // action, so the ASSERT below catches it.
        QAction *inSubMenu = menu.actions()[1]->menu()->actions().value(0);
        ASSERT_NE(inSubMenu, nullptr);
        for (QAction *a : {menu.actions()[0], inSubMenu}) {
            EXPECT_EQ(!a->icon().isNull(), c.Shown) << c.ImageIndex;
            if (c.Shown) {
                // Comparing the centre pixel against the list's image confirms that the right
                // index was used: red for 0, green for 1.
                EXPECT_EQ(a->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
                          images.GetImage(c.ImageIndex).pixelColor(8, 8));
            }
        }
        // Even a lone radio item in a sub-menu is made checkable and given an exclusive group.
        EXPECT_TRUE(inSubMenu->isCheckable());
        ASSERT_NE(inSubMenu->actionGroup(), nullptr);
        EXPECT_TRUE(inSubMenu->actionGroup()->isExclusive());
    }
}
