// The leak checker of the sanitizer builds looks at the process while the
// Firebird client's threads run, as it does when they are still ending at
// exit: it neither crashes nor blames the client's own blocks on us.
#include "app/AppServices.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

TEST(LeakCheck, WhileTheFirebirdClientRuns)
{
#if defined(__SANITIZE_ADDRESS__)
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TScriptedUi ui;
    TAppServices form(ui);
    ASSERT_TRUE(form.Connections().Conectar_Base_FireBird_Para_Cubo(QStringLiteral("SYSDBA"), QStringLiteral("x"),
                                                                    demo.Company()));
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    GTEST_SKIP() << "no leak checker in this build";
#endif
}

} // namespace
