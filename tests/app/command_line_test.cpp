/*
 * Checks ParseCommandLine, the function that turns the program's arguments into a CommandLine. A
 * table of argument lists pins the action each yields and, for a run, which names stay as data
 * files. Further tests check that names after the data file are set aside except in a batch, and
 * that the headless options land in their fields with the right defaults when they are not given.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

// why is shown as the trace of a failing case; rest is checked only when the action is Run.
struct ParseCase {
    QStringList arguments;
    Action action;
    QStringList rest;
    const char* why;
};

TEST(CommandLineTest, Parsing)
{
    // The rules the table pins: "--" ends the options and a lone "-" is a name; a count,
    // resolution or memory budget is a whole number above 0, given once; --copies, --dpi and
    // --max-memory are errors without --print or --print-raw, an export, or a headless run;
    // "--pages 0" parses, since the range is checked against the report only later.
    const ParseCase cases[] = {
        {{}, Action::Run, {}, "no arguments runs with the default data file"},
        {{"data.ini"}, Action::Run, {"data.ini"}, "the data file is kept"},
        {{"data.ini", "extra"}, Action::Run, {"data.ini"}, "names after the data file are ignored"},
        {{"--help"}, Action::Help, {}, "long help"},
        {{"data.ini", "-h"}, Action::Help, {}, "options may follow the data file"},
        {{"--version", "--help"}, Action::Version, {}, "the first of help and version wins"},
        {{"-x"}, Action::UsageError, {}, "unknown short option"},
        {{"--", "--help"}, Action::Run, {"--help"}, "after -- everything is a name"},
        {{"--", "--help", "-x"}, Action::Run, {"--help"}, "so the second of them is ignored"},
        {{"-"}, Action::Run, {"-"}, "a lone dash is a name"},
        {{"d.ini", "--export", "pdf"}, Action::UsageError, {}, "an export needs an output file"},
        {{"--output", "p.pdf"}, Action::UsageError, {}, "an output file needs a format"},
        {{"--copies", "2"}, Action::UsageError, {}, "copies mean nothing without printing"},
        {{"--print", "--copies", "0"}, Action::UsageError, {}, "no copies is not a count"},
        {{"--print", "--copies=2x"}, Action::UsageError, {}, "a count is a whole number"},
        {{"--print", "--copies"}, Action::UsageError, {}, "the count is missing"},
        {{"--open", "r.fp3"}, Action::UsageError, {}, "an opened report must go somewhere"},
        {{"d.ini", "--open", "r.fp3", "--save", "s.fp3"}, Action::UsageError, {}, "a prepared report has no data file"},
        {{"--save", "a.fp3", "--save", "b.fp3"}, Action::UsageError, {}, "one file per option"},
        {{"d.ini", "--print", "--pages", "1,3-"}, Action::Run, {"d.ini"}, "a print run keeps the data file"},
        {{"d.ini", "--export", "png", "--output", "p.png", "--dpi", "0"}, Action::UsageError, {}, "a resolution is above 0"},
        {{"d.ini", "--export", "png", "--output", "p.png", "--dpi=3x"}, Action::UsageError, {}, "a resolution is a whole number"},
        {{"d.ini", "--dpi", "96"}, Action::UsageError, {}, "a resolution means nothing without an export"},
        {{"d.ini", "--export", "png", "--output", "p.png", "--dpi", "96", "--dpi", "150"}, Action::UsageError, {},
         "one resolution"},
        {{"d.ini", "--save", "s.fp3", "--max-memory", "0"}, Action::UsageError, {}, "a memory budget is above 0"},
        {{"d.ini", "--save", "s.fp3", "--max-memory=lots"}, Action::UsageError, {}, "a memory budget is a whole number"},
        {{"d.ini", "--max-memory", "16"}, Action::UsageError, {}, "a memory budget needs a headless run"},
        {{"d.ini", "--save", "s.fp3", "--max-memory", "8", "--max-memory", "16"}, Action::UsageError, {},
         "one memory budget"},
        {{"--print", "--pages", "1-x"}, Action::UsageError, {}, "a page range that cannot be read"},
        {{"--print", "--pages", "0"}, Action::Run, {}, "one that reads is checked against the report later"},
        {{"--export", "prn", "--output", "p.prn", "--print-raw", "--printer", "lp", "--copies", "2"}, Action::Run, {},
         "printer and copies also serve raw printing"},
        {{"--export", "prn", "--output", "p.prn", "--pages", "1"}, Action::UsageError, {},
         "pages still belong to --print alone"},
        {{"--print-raw"}, Action::UsageError, {}, "raw printing prints an export"},
        {{"--printer-settings", "e.fpi", "--print"}, Action::UsageError, {}, "printer settings belong to an export"},
        {{"--export", "prn", "--output", "-", "--print-raw"}, Action::UsageError, {},
         "standard output cannot be read back to be printed"},
    };
    // For Help and Version only the action is checked; for a usage error only that some message is
    // set, never its wording.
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

// The program that starts this one may pass more than the data file: the rest
// is set aside (for a warning), except in a batch, where every name is a file.
TEST(CommandLineTest, NamesAfterTheDataFileAreSetAside)
{
    // "extra" and "-" come after an option, yet still count as names to set aside.
    const CommandLine line = ParseCommandLine({"run.ini", "--save", "s.fp3", "extra", "-"});
    ASSERT_EQ(line.action, Action::Run) << line.error.toStdString();
    EXPECT_EQ(line.arguments, QStringList({"run.ini"}));
    EXPECT_EQ(line.ignoredArguments, QStringList({"extra", "-"}));
    EXPECT_EQ(line.saveFile, "s.fp3") << "options among the names still count";

    // With --output-dir every name is a data file and nothing is set aside.
    const CommandLine batch = ParseCommandLine({"--export", "pdf", "--output-dir", "out", "a.ini", "b.ini"});
    ASSERT_EQ(batch.action, Action::Run) << batch.error.toStdString();
    EXPECT_EQ(batch.arguments, QStringList({"a.ini", "b.ini"}));
    EXPECT_TRUE(batch.ignoredArguments.isEmpty());

    // With --open even one name more is refused instead of being set aside, unlike the run above.
    EXPECT_EQ(ParseCommandLine({"d.ini", "e.ini", "--open", "r.fp3", "--save", "s.fp3"}).action, Action::UsageError)
        << "a prepared report still takes the place of the data file";
}

TEST(CommandLineTest, HeadlessOptionsReachTheirFields)
{
    // The "--open=r.fp3" and "--copies=3" forms give the same result as a separate value.
    const CommandLine line = ParseCommandLine({"--open=r.fp3", "--export", "pdf", "--output", "out.pdf", "--print",
                                               "--printer", "Office", "--copies=3", "--pages", "2-"});
    ASSERT_EQ(line.action, Action::Run) << line.error.toStdString();
    // Any export or print makes the run headless; a bare data file does not.
    EXPECT_TRUE(line.Headless());
    EXPECT_EQ(line.openFile, "r.fp3");
    EXPECT_EQ(line.exportFormat, "pdf");
    EXPECT_EQ(line.outputFile, "out.pdf");
    EXPECT_TRUE(line.print);
    EXPECT_EQ(line.printer, "Office");
    EXPECT_EQ(line.copies, 3);
    EXPECT_EQ(line.pages, "2-");
    EXPECT_FALSE(ParseCommandLine({"data.ini"}).Headless());
    EXPECT_EQ(ParseCommandLine({"d.ini", "--export", "png", "--output", "p.png", "--dpi", "300"}).dpi, 300);
    // 0 stands for no --dpi given.
    EXPECT_EQ(line.dpi, 0) << "the filter keeps its own resolution";
    EXPECT_FALSE(line.printRaw);

    const CommandLine raw =
        ParseCommandLine({"--export", "prn", "--output", "p.prn", "--print-raw", "--printer-settings=e.fpi"});
    ASSERT_EQ(raw.action, Action::Run) << raw.error.toStdString();
    EXPECT_TRUE(raw.printRaw);
    EXPECT_EQ(raw.printerSettings, "e.fpi");
    // --print-raw sets its own field and does not turn on --print.
    EXPECT_FALSE(raw.print);

    EXPECT_EQ(ParseCommandLine({"d.ini", "--export", "pdf", "--output", "o.pdf", "--max-memory=16"}).maxMemory, 16);
    // 0 stands for no --max-memory given.
    EXPECT_EQ(line.maxMemory, 0) << "the headless run keeps its own budget";
}

} // namespace
