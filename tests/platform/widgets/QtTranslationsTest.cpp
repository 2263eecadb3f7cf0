/*
 * Checks that the Spanish Qt translations and the Spanish locale reach texts Qt draws itself:
 * standard dialog buttons, the file dialog, and the calendar's month and short day names.
 */
#include "platform/widgets/QtTranslations.h"

#include <QApplication>
#include <QCalendarWidget>
#include <gtest/gtest.h>

TEST(QtTranslations, QtOwnDialogTextsSpeakSpanish)
{
    ASSERT_TRUE(InstallQtSpanishTranslations(*QCoreApplication::instance()));
    // The texts of a message box's buttons and of the file dialog.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // Only checks that the text is no longer the English source.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST(QtTranslations, TheCalendarSpeaksSpanishWhateverTheSystemSays)
{
    const QLocale before;
    UseSpanishLocale();
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 1, 14));
    EXPECT_EQ(calendar.locale().monthName(1), QStringLiteral("enero"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("lun"));
    // Restores the previous default locale so later tests are not affected.
    QLocale::setDefault(before);
}
