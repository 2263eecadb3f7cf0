#include "platform/widgets/QtTranslations.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(QtTranslations, QtOwnDialogTextsSpeakSpanish)
{
    ASSERT_TRUE(InstallQtSpanishTranslations(*QCoreApplication::instance()));
    // The texts of a message box's buttons and of the file dialog.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}
