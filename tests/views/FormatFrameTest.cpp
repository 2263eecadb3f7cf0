// The display-format frame: categories, predefined entries, custom formats and the
// separator read back; the date entries format through the run-time library.

#include "DialogTestSupport.h"

#include "views/tvxFormatEditorFrame.h"

#include "engine/tvxCustomFormat.h"
#include "engine/tvxFormats.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Builds a format of the given kind and format string. The separator defaults to "." so the
// predefined number entries read as "1,234.50". The result is returned owned, so a test keeps it
// alive beside the frame.
std::unique_ptr<TtvxFormat> formatOf(TtvxFormatKind AKind, const QString &AFormatStr,
                                     const QString &ASeparator = QStringLiteral("."))
{
    auto f = std::make_unique<TtvxFormat>();
    f->TypeFormat()->SetKind(AKind);
    f->TypeFormat()->SetFormatStr(AFormatStr);
    f->TypeFormat()->SetDecSeparator(ASeparator);
    return f;
}

// Collects the list's item texts in row order, so whole lists can be compared at once.
QStringList entries(const QListWidget *AList)
{
    QStringList list;
    for (int i = 0; i < AList->count(); ++i)
        list << AList->item(i)->text();
    return list;
}

TEST(FormatFrameTest, ANumberFormatOpensOnItsPredefinedEntry)
{
    TtvxFormatEditorFrame frame;
    const auto number = formatOf(fkNumeric, QStringLiteral("%2.2n"));
    frame.SetFormat(number.get());
    EXPECT_EQ(frame.CategoryL->title(), QStringLiteral("Categoría"));
    EXPECT_EQ(frame.SeparatorL->text(), QStringLiteral("Separador de decimales:"));
    EXPECT_EQ(entries(frame.CategoryLB), (QStringList{QStringLiteral("Texto (ninguno)"), QStringLiteral("Número"),
                                                      QStringLiteral("Fecha/Hora"), QStringLiteral("Lógico"),
                                                      QStringLiteral("Custom")}));
    // The category rows follow the order of the format kinds, so the row of the numeric kind is
    // the one showing "Número" (row 1).
    EXPECT_EQ(frame.CategoryLB->currentRow(), int(fkNumeric));
    EXPECT_EQ(entries(frame.FormatLB), (QStringList{QStringLiteral("1234.5"), QStringLiteral("1234.50"),
                                                    QStringLiteral("1,234.50"), QStringLiteral("$1,234.50")}));
    ASSERT_NE(frame.FormatLB->currentItem(), nullptr);
    // The string "%2.2n" matches the third predefined entry, so the frame opens with "1,234.50"
    // selected.
    EXPECT_EQ(frame.FormatLB->currentItem()->text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(frame.SeparatorE->isEnabled());
}

TEST(FormatFrameTest, ItsTextsShowWhole)
{
    TtvxFormatEditorFrame frame;
    const auto number = formatOf(fkNumeric, QStringLiteral("%2.2n"));
    frame.SetFormat(number.get());
    // clippedTexts shows the frame and lists any label, button or tab whose size hint is wider
    // than its width. The list must be empty.
    EXPECT_EQ(clippedTexts(&frame), QStringList());
}

TEST(FormatFrameTest, AnEmptySeparatorReadsAsTheLocalesExceptForCustom)
{
    TtvxFormatEditorFrame frame;
    const auto number = formatOf(fkNumeric, QStringLiteral("%2.2f"));
    frame.SetFormat(number.get());
    // Clearing the separator field does not store an empty separator. Format() falls back to the
    // locale's decimal separator and keeps the format string.
    frame.SeparatorE->clear();
    EXPECT_EQ(frame.Format()->TypeFormat()->DecSeparator(), QString(FormatSettings().DecimalSeparator));
    EXPECT_EQ(frame.Format()->TypeFormat()->FormatStr(), QStringLiteral("%2.2f"));
}

TEST(FormatFrameTest, ClickingAnEntryFillsTheFormatString)
{
    TtvxFormatEditorFrame frame;
    const auto date = formatOf(fkDateTime, QString());
    frame.SetFormat(date.get());
    // Date formats have no decimal separator, so the field is disabled. There are seven predefined
    // date entries.
    EXPECT_FALSE(frame.SeparatorE->isEnabled());
    ASSERT_EQ(frame.FormatLB->count(), 7);
    // Emitting itemClicked directly drives the same slot a click would, without needing the list's
    // geometry.
    frame.FormatLB->itemClicked(frame.FormatLB->item(2));
    EXPECT_EQ(frame.FormatE->text(), QStringLiteral("mmmm dd, aaaa"));
}

// The date entries write the year as "aaaa"; each gives its example (the am/pm ones
// with the blank their format string holds).
TEST(FormatFrameTest, TheDateEntriesFormatAsTheirExamples)
{
    TFormatSettings &fs = FormatSettings();
    // The format settings are global, so they are copied here and restored at the end. Index 10 is
    // November because the month arrays start at 0.
    const TFormatSettings saved = fs;
    fs.LongMonthNames[10] = QStringLiteral("Noviembre");
    fs.ShortMonthNames[10] = QStringLiteral("nov");
    TtvxFormatEditorFrame frame;
    const auto date = formatOf(fkDateTime, QString());
    frame.SetFormat(date.get());
    // The value is 28 November 2002 at 02:14. For example, entry 2 ("mmmm dd, aaaa") formats it as
    // "Noviembre 28, 2002" through the names set above.
    const Variant value = Variant::FromDateTime(EncodeDate(2002, 11, 28) + EncodeTime(2, 14, 0, 0));
    const QStringList expected = {QStringLiteral("11.28.2002"), QStringLiteral("28 nov 2002"),
                                  QStringLiteral("Noviembre 28, 2002"), QStringLiteral("02:14"),
                                  QStringLiteral("02:14 am"), QStringLiteral("02:14:00"),
                                  QStringLiteral("02:14 am, Noviembre 28, 2002")};
    ASSERT_EQ(frame.FormatLB->count(), expected.size());
    for (int i = 0; i < frame.FormatLB->count(); ++i) {
        frame.FormatLB->itemClicked(frame.FormatLB->item(i));
        const TtvxFormat *read = frame.Format();
        EXPECT_EQ(read->TypeFormat()->Kind(), fkDateTime);
        EXPECT_EQ(read->FormatData(value), expected[i]) << frame.FormatE->text().toStdString();
    }
    fs = saved;
}

TEST(FormatFrameTest, TheFormatListIsWideEnoughForTheDateEntries)
{
    TtvxFormatEditorFrame frame;
    const auto date = formatOf(fkDateTime, QString());
    frame.SetFormat(date.get());
    // The frame is sized 394 by 300, then shown and its events processed, so the lists have real
    // viewports. Each list's widest entry must fit its viewport's width.
    frame.resize(394, 300);  // the page of the editors' forms
    frame.show();
    QCoreApplication::processEvents();
    EXPECT_LE(frame.FormatLB->sizeHintForColumn(0), frame.FormatLB->viewport()->width());
    EXPECT_LE(frame.CategoryLB->sizeHintForColumn(0), frame.CategoryLB->viewport()->width());
}

TEST(FormatFrameTest, CustomIsReadOnlyAndUnchangedWithoutAChoice)
{
    // Registers a custom format named "Pesos" with the caption "Pesos mexicanos" and the separator
    // ",". Its formatter is never needed here.
    GetCustomFormats()->AddFormat(QStringLiteral("Pesos"), QStringLiteral("Pesos mexicanos"), QStringLiteral(","),
                                  [](const Variant &, const QString &) { return QString(); });
    TtvxFormatEditorFrame frame;
    const auto text = formatOf(fkCustom, QStringLiteral("Desconocido"), QString());
    frame.SetFormat(text.get());
    EXPECT_TRUE(frame.FormatE->isReadOnly());
    EXPECT_TRUE(entries(frame.FormatLB).contains(QStringLiteral("Pesos mexicanos")));
    // A custom name that is not registered selects no entry (row -1). The format read back equals
    // the one given, so opening the frame alone changes nothing.
    EXPECT_EQ(frame.FormatLB->currentRow(), -1);
    EXPECT_TRUE(frame.Format()->Equal(text.get()));

    // The registry index is used as the row, because the custom entries are listed in registry
    // order.
    frame.FormatLB->setCurrentRow(GetCustomFormats()->FindFormat(QStringLiteral("Pesos")));
    frame.FormatLB->itemClicked(frame.FormatLB->currentItem());
    EXPECT_EQ(frame.FormatE->text(), QStringLiteral("Pesos"));
    // Choosing a custom entry takes its registered separator, "," for Pesos.
    EXPECT_EQ(frame.Format()->TypeFormat()->DecSeparator(), QStringLiteral(","));
}

// The ways a user chooses a category without a left click on it.
struct TCategoryChoice {
    const char *name;
    std::function<void(QListWidget *ACategories, int ARow)> choose;
};

const TCategoryChoice kCategoryChoices[] = {
    {"arrow keys",
     [](QListWidget *ACategories, int ARow) {
         // The number of key presses is the distance between rows. From Number at row 1 to row 4
         // that is three presses of Down.
         const Qt::Key key = ARow > ACategories->currentRow() ? Qt::Key_Down : Qt::Key_Up;
         for (int n = std::abs(ARow - ACategories->currentRow()); n > 0; --n)
             QTest::keyClick(ACategories, key);
     }},
    {"right-click",
     [](QListWidget *ACategories, int ARow) {
         // Right-clicks the centre of the row. That is not the left click the frame's click
         // handler would see, yet the format list must still follow.
         const QPoint at = ACategories->visualItemRect(ACategories->item(ARow)).center();
         QTest::mouseClick(ACategories->viewport(), Qt::RightButton, {}, at);
     }},
};

TEST(FormatFrameTest, TheFormatListFollowsTheCategoryHoweverItIsChosen)
{
    GetCustomFormats()->AddFormat(QStringLiteral("Pesos"), QStringLiteral("Pesos mexicanos"), QStringLiteral(","),
                                  [](const Variant &, const QString &) { return QString(); });
    for (const TCategoryChoice &c : kCategoryChoices) {
        SCOPED_TRACE(c.name);
        TtvxFormatEditorFrame frame;
        const auto number = formatOf(fkNumeric, QStringLiteral("%2.2m"));
        frame.SetFormat(number.get());
        frame.resize(394, 300);
        frame.show();
        QCoreApplication::processEvents();
        // The category list gets the focus so the key presses reach it. It is shown first, so
        // visualItemRect gives real positions.
        frame.CategoryLB->setFocus();

        c.choose(frame.CategoryLB, fkCustom);
        ASSERT_EQ(frame.CategoryLB->currentRow(), int(fkCustom));
        QStringList customs;
        for (int i = 0; i < GetCustomFormats()->Count(); ++i)
            customs << GetCustomFormats()->GetFormat(i)->Caption();
        // In the custom category the format list shows the captions of all registered custom
        // formats in registry order, and the format field turns read-only.
        EXPECT_EQ(entries(frame.FormatLB), customs);
        EXPECT_TRUE(frame.FormatE->isReadOnly());
        const int pesos = GetCustomFormats()->FindFormat(QStringLiteral("Pesos"));
        const QPoint at = frame.FormatLB->visualItemRect(frame.FormatLB->item(pesos)).center();
        // A real left click on the Pesos row, unlike itemClicked emitted directly, also passes
        // through the viewport's mouse handling.
        QTest::mouseClick(frame.FormatLB->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(frame.FormatE->text(), QStringLiteral("Pesos"));
        EXPECT_EQ(frame.Format()->TypeFormat()->Kind(), fkCustom);
        EXPECT_EQ(frame.Format()->TypeFormat()->DecSeparator(), QStringLiteral(","));

        c.choose(frame.CategoryLB, fkBoolean);
        // Moving to the boolean category replaces the custom list with four predefined pairs. It
        // makes the format field editable again and leaves the separator disabled.
        EXPECT_EQ(entries(frame.FormatLB), (QStringList{QStringLiteral("0,1"), QStringLiteral("No,Si"),
                                                        QStringLiteral("_,x"), QStringLiteral("Falso,Verdadero")}));
        EXPECT_FALSE(frame.FormatE->isReadOnly());
        EXPECT_FALSE(frame.SeparatorE->isEnabled());
    }
}

} // namespace
