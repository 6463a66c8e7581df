/*
 * Checks how the runner turns its command line into a launch mode, and how raw arguments become
 * strings before that.
 */
#include "runner/launch_mode.h"

#include <gtest/gtest.h>

using quorvel::runner::commandLineArguments;
using quorvel::runner::readLaunchMode;

TEST(LaunchMode, SwitchesReadAsTheyAreSpelt)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string mode;
    };
    // A switch counts only as a whole argument in its exact case, other arguments are passed over,
    // and "--scheduled" wins over "--background" in either order.
    const std::vector<Case> cases = {
        {{}, "window"},
        {{"--background"}, "background"},
        {{"--scheduled"}, "scheduled"},
        {{"--background", "--scheduled"}, "scheduled"},
        {{"--scheduled", "--background"}, "scheduled"},
        {{"somefile", "--background", "x"}, "background"},
        {{"--Background"}, "window"},
        {{"-background"}, "window"},
        {{"--SCHEDULED"}, "window"},
        {{"--scheduled=1"}, "window"},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(::testing::PrintToString(item.arguments));
        EXPECT_EQ(readLaunchMode(item.arguments), item.mode);
    }
}

TEST(LaunchMode, InvalidArgumentBecomesEmptyInItsPlace)
{
    // The space after \xfe is needed: a hex escape takes in every hex digit that follows, so the
    // "b" of "bad" would join it.
    const char *argv[] = {"Quorvel", "--background", "\xff\xfe bad", "ok", "ünï"};
    // Five entries give four strings, as the program name is dropped; the invalid one keeps its
    // place as "".
    EXPECT_EQ(commandLineArguments(5, argv), (std::vector<std::string>{"--background", "", "ok", "ünï"}));
    EXPECT_TRUE(commandLineArguments(1, argv).empty());
}
