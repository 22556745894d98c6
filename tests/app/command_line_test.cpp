#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

struct ParseCase {
    QStringList arguments;
    Action action;
    QStringList rest;
    const char* why;
};

TEST(CommandLineTest, Parsing)
{
    const ParseCase cases[] = {
        {{}, Action::Run, {}, "no arguments runs with the default data file"},
        {{"data.ini", "extra"}, Action::Run, {"data.ini", "extra"}, "every non-option is kept, in order"},
        {{"--help"}, Action::Help, {}, "long help"},
        {{"data.ini", "-h"}, Action::Help, {}, "options may follow the data file"},
        {{"--version", "--help"}, Action::Version, {}, "the first of help and version wins"},
        {{"-x"}, Action::UsageError, {}, "unknown short option"},
        {{"--", "--help", "-x"}, Action::Run, {"--help", "-x"}, "after -- everything is a name"},
        {{"-"}, Action::Run, {"-"}, "a lone dash is a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Run) {
            EXPECT_EQ(line.arguments, c.rest);
        } else if (c.action == Action::UsageError) {
            EXPECT_FALSE(line.error.isEmpty());
        }
    }
}

} // namespace
