/*
 * Checks two text helpers with plain values, without starting a program: the failure made from a
 * command module's exit code and error output, and the environment handed to a module's program.
 */
#include "app/sources/runtime/launch_texts.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(LaunchTexts, FailedRunsOfCommandModules)
{
    struct Case
    {
        int code;
        QString errorText;
        StoreFailure kind;
        QString message;
    };
    // Code 2 gives limited, with the trimmed error text or a stock sentence when there is none.
    // The other codes give failed and keep the last three non-blank lines, trimmed and joined by
    // dots: of a, b, c and d, only b, c and d remain.
    const Case cases[] = {
        {2, "", StoreFailure::limited, "M: too many requests, the source turns them away"},
        {2, "quota used up\n", StoreFailure::limited, "M: quota used up"},
        {3, "", StoreFailure::failed, "M ended with code 3: \u2014"},
        {1, " a \n\n b\nc\n d ", StoreFailure::failed, "M ended with code 1: b \u00b7 c \u00b7 d"},
        {137, "killed", StoreFailure::failed, "M ended with code 137: killed"},
    };
    for (const Case &c : cases) {
        const SourceError error = commandModuleFailure("M", c.code, c.errorText);
        EXPECT_EQ(error.kind(), c.kind) << c.code;
        EXPECT_EQ(error.message(), c.message) << c.code;
    }
}

TEST(LaunchTexts, ProgramEnvironmentDropsWhatLooksSecret)
{
    QProcessEnvironment base;
    for (const char *name : {"HOME", "LANG", "PATH", "OPENAI_API_KEY", "github_token", "MySecret", "DB_PASSWORD",
                             "PASSWD_FILE", "AWS_CREDENTIALS", "QUORVEL_HOME", "KEYBOARD_LAYOUT", "QUORVELISH"})
        base.insert(name, "v");
    // Matching ignores case, so github_token goes too. QUORVEL_HOME is dropped while QUORVELISH
    // stays, and PATH gets the given folders instead of its old value.
    const QProcessEnvironment kept = moduleProgramEnvironment(base, {"/opt/bin", "/usr/bin"});
    QStringList names = kept.keys();
    names.sort();
    // KEYBOARD_LAYOUT holds KEY: a false alarm is the safe side.
    EXPECT_EQ(names, (QStringList{"HOME", "LANG", "PATH", "QUORVELISH"}));
    EXPECT_EQ(kept.value("PATH"), "/opt/bin:/usr/bin");

    // The search path keeps its spelling; without one it is PATH.
    QProcessEnvironment spelled;
    spelled.insert("Path", "/old");
    EXPECT_EQ(moduleProgramEnvironment(spelled, {"/opt/bin"}).keys(), QStringList{"Path"});
    EXPECT_EQ(moduleProgramEnvironment(spelled, {"/opt/bin"}).value("Path"), "/opt/bin");
    EXPECT_EQ(moduleProgramEnvironment(QProcessEnvironment(), {"/opt/bin"}).keys(), QStringList{"PATH"});
}

} // namespace
