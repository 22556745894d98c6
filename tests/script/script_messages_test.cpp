// The engine's own messages follow the resource table once connected to it.
#include "resources/resources.h"
#include "script/script.h"
#include "script/script_messages.h"

#include <gtest/gtest.h>

TEST(ScriptMessages, FollowTheResourceTableWhenConnected)
{
    TfsScript script;
    script.SyntaxType = QStringLiteral("Nowhere");
    script.CompileProgram();
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Language 'Nowhere' not found")) << "the engine's own text";

    TfrxResources russian;
    russian.AddText(QStringLiteral("SLangNotFound"), QStringLiteral("Язык '%s' не найден"));
    ConnectScriptMessages(russian);
    script.CompileProgram();
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Язык 'Nowhere' не найден"));
    EXPECT_EQ(ScriptMessages().InvalidLanguage, QStringLiteral("Invalid language definition"))
        << "a key the table lacks keeps its text";

    // Put the engine's texts back for the tests that follow in this process.
    TfrxResources english;
    english.AddText(QStringLiteral("SLangNotFound"), QStringLiteral("Language '%s' not found"));
    ConnectScriptMessages(english);
    EXPECT_EQ(ScriptMessages().LangNotFound, QStringLiteral("Language '%s' not found"));
}
