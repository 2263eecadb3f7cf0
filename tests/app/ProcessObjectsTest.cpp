// The program's process-wide registries and settings belong to the process
// objects' owner that made them: a second owner (a test's, a tool's) starts
// from the defaults and takes nothing along when it ends.
#include "app/AppCipher.h"
#include "app/FormView.h"
#include "app/ScriptedUiPort.h"

#include "platform/rtl/ProcessObjects.h"

#include <gtest/gtest.h>

namespace {

TEST(AppProcessObjects, TheCipherKeyTextIsTheOwnersOwn)
{
    const QString outer = CipherKeyText();
    {
        TProcessObjects inner;
        EXPECT_EQ(CipherKeyText(), DefaultCipherKeyText());
        SetCipherKeyText(QStringLiteral("OTRACLAVE"));
        EXPECT_EQ(CipherKeyText(), QStringLiteral("OTRACLAVE"));
    }
    EXPECT_EQ(CipherKeyText(), outer);
}

TEST(AppProcessObjects, AFormViewMakerGoesWithItsOwner)
{
    TScriptedUiPort ui;
    TAppForm form(QStringLiteral("fmPrueba"));
    int asked = 0;
    {
        TProcessObjects inner;
        RegisterFormViewMaker([&asked](TAppForm &, TUiPort &, QWidget *) -> std::unique_ptr<TFormView> {
            ++asked;
            return nullptr;
        });
        EXPECT_EQ(CreateFormView(form, ui, nullptr), nullptr);
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(CreateFormView(form, ui, nullptr), nullptr);
    EXPECT_EQ(asked, 1);
}

} // namespace
