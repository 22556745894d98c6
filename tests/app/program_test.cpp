// Runs the built vantor-protocol and checks what a caller sees: exit status,
// standard output and standard error.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Both paths come from build-time macros, so the test runs the binary of its own build against the
// repository's example data.
const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// exitCode stays -1, and out and err stay empty, when the program does not finish normally within
// the wait.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Offscreen runs on Qt's offscreen platform; NoDisplay removes every hint of a window system;
// FullOutput runs offscreen with standard output on /dev/full, so every write to it fails.
enum class Setting { Offscreen, NoDisplay, FullOutput };

Outcome run(const QStringList& arguments, Setting setting = Setting::Offscreen, const QString& workingDir = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every run starts offscreen, so a test never opens a window; NoDisplay then removes this
    // variable together with the display variables.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (setting == Setting::NoDisplay) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    if (setting == Setting::FullOutput)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(kProgram, arguments);
    Outcome result;
    // The wait is 30 seconds; a crash or a hang leaves the default Outcome, which no case expects.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    // Both streams are read as UTF-8 text, so binary output such as PNG or PDF is read through
    // QProcess directly in the tests below.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// One row of the table: the arguments, the environment, and the exit code and output the row
// expects.
struct ProgramCase {
    QStringList arguments;
    Setting setting;
    int exitCode;
    QString out; // a pattern the whole of standard output matches
    QString err; // a text standard error contains
    // Passed to SCOPED_TRACE, so a failing row names its own reason.
    const char* why;
};

TEST(ProgramTest, ExitCodesAndOutput)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    QTemporaryDir dir;
    // The bracket is escaped because the text is a pattern; (.|\n)* is used because "." does not
    // match a newline here.
    const QString usage = QStringLiteral("Usage: vantor-protocol \\[DATAFILE\\]\n(.|\n)*");
    QFile garbage(dir.filePath("garbage.fp3"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // An XML prepared report cut off inside a page element, so loading must fail partway through
    // rather than yield an empty report.
    garbage.write("<?xml version=\"1.0\"?><preparedreport><pages><page");
    garbage.close();
    // A text far beyond any page: drawing it overflows the device's numbers.
    QFile huge(dir.filePath("huge.fr3"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Left and Width of 1e308 each add up past the largest double, which the last case expects the
    // program to report by the memo's name.
    huge.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\">"
               "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"20\"><TfrxMemoView Name=\"Memo1\" Left=\"1e308\" "
               "Width=\"1e308\" Height=\"18\" Text=\"x\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
    huge.close();
    // A pipe nobody writes into: reading it would wait for ever.
    const QString fifo = dir.filePath("pipe.fr3");
    // Opening a pipe for reading blocks until a writer appears, so a program that opened it
    // instead of refusing it would stall until the 30-second wait ran out.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Several rows also leave files behind, or must not, and these are checked after the loop:
    // two.txt, s.fp3, big.1.bmp, r.pdf and s.prn.
    const ProgramCase cases[] = {
        {{"--help"}, Setting::Offscreen, 0, usage, "", "help goes to standard output"},
        {{"--help"}, Setting::Offscreen, 0, "(.|\n)*--output a\\.bmp writes a\\.1\\.bmp, a\\.2\\.bmp(.|\n)*", "",
         "the help says that a picture is written per page, under which names"},
        {{"-h", "--bogus"}, Setting::Offscreen, 0, usage, "", "the short form, which wins over what follows"},
        {{"--version"}, Setting::Offscreen, 0, "vantor-protocol \\d+\\.\\d+\\.\\d+\n", "", "the project's version"},
        {{"--bogus"}, Setting::Offscreen, 2, "", "unknown option \"--bogus\"", "an unknown option is bad usage"},
        {{kExample, "--frobnicate"}, Setting::Offscreen, 2, "", "Usage: vantor-protocol",
         "options are checked wherever they stand, and the usage follows the message"},
        {{"-platform", "offscreen"}, Setting::Offscreen, 2, "", "unknown option \"-platform\"",
         "Qt's own options are not the program's"},
        {{}, Setting::NoDisplay, 2, "", "--export", "no window system: say so and point at the headless runs"},
        {{"--help"}, Setting::FullOutput, 1, "", "cannot write to standard output",
         "output that cannot be written is a failure"},
        {{kExample, "--export", "docx", "--output", dir.filePath("p.docx")}, Setting::NoDisplay, 1, "",
         "unknown export format \"docx\"; this program exports pdf, txt",
         "an export format the program lacks names the ones it has"},
        {{kExample, "--export", "xls", "--output", dir.filePath("p.xls")}, Setting::NoDisplay, 1, "",
         "unknown export format \"xls\"", "formats go by name, not by file extension"},
        {{"--open", dir.filePath("missing.fp3"), "--save", dir.filePath("s.fp3")}, Setting::NoDisplay, 1, "",
         "missing.fp3", "a prepared report that is not there"},
        {{"--open", garbage.fileName(), "--save", dir.filePath("s.fp3")}, Setting::NoDisplay, 1, "", "at byte",
         "a broken prepared report is an error, not an empty report"},
        {{kExample, "--save", dir.filePath("no/such/folder/p.fp3")}, Setting::NoDisplay, 1, "", "p.fp3",
         "a prepared report that cannot be written"},
        {{kExample, "--export", "pdf", "--output", dir.filePath("p.pdf"), "--dpi", "96"}, Setting::NoDisplay, 2, "",
         "applies to the picture formats", "a resolution for a format that has none"},
        {{kExample, "--export", "pdf", "--output", dir.filePath("r.pdf"), "--print-raw"}, Setting::NoDisplay, 2, "",
         "apply to printer text (prn), not to \"pdf\"", "raw printing is for printer text only"},
        {{kExample, "--export", "prn", "--output", dir.filePath("s.prn"), "--printer-settings", dir.filePath("none.fpi")},
         Setting::NoDisplay, 1, "", "none.fpi", "a printer settings file that is not there"},
        {{kExample, "--export", "bmp", "--output", dir.filePath("big.bmp"), "--dpi", "6000"}, Setting::NoDisplay, 1, "",
         "choose a lower resolution", "a resolution no page can be drawn at says why, and writes nothing"},
        {{kExample, "--export", "png", "--output", "/dev/full"}, Setting::NoDisplay, 1, "", "No space left on device",
         "a picture into a full device is a failed export"},
        {{"--", "-data.ini", "--export", "pdf", "--output", "x.pdf"}, Setting::NoDisplay, 2, "",
         "ignored: \"--export\", \"pdf\", \"--output\", \"x.pdf\"",
         "after \"--\" everything is a name: the names after the first are ignored, so this asks for the preview"},
        {{kExample, dir.filePath("second.ini"), "--export", "txt", "--output", dir.filePath("two.txt")},
         Setting::NoDisplay, 0, "", "ignored: \"" + dir.filePath("second.ini") + "\"",
         "a name after the data file is passed over with a warning, and the protocol is written"},
        {{kExample}, Setting::Offscreen, 2, "", "QT_QPA_PLATFORM=offscreen",
         "a preview nobody can see is not opened: it would wait for ever"},
        {{kExample, "--print", "--pages", "abc"}, Setting::NoDisplay, 2, "", "option \"--pages\" needs a page range",
         "a range that cannot be read is bad usage"},
        {{kExample, "--print", "--pages", "0"}, Setting::NoDisplay, 1, "", "нет ни одной страницы",
         "a range without a page of the report prints nothing: an error, not success"},
        {{kExample, "--export", "pdf", "--output", "/dev/full"}, Setting::NoDisplay, 1, "", "/dev/full",
         "a full device is a failed export"},
        {{kExample, "--export", "rtf", "--output", "/dev/full"}, Setting::NoDisplay, 1, "", "/dev/full",
         "also for a document written in one piece at the end"},
        {{kExample, "--template", "/dev/zero", "--save", dir.filePath("z.fp3")}, Setting::NoDisplay, 1, "",
         "not a regular file", "a device as report file is refused, not read for ever"},
        {{kExample, "--template", fifo, "--save", dir.filePath("z.fp3")}, Setting::NoDisplay, 1, "",
         "not a regular file", "a pipe as report file is refused, not waited on"},
        {{"--open", "/dev/zero", "--save", dir.filePath("z.fp3")}, Setting::NoDisplay, 1, "", "not a regular file",
         "a device as prepared report is refused"},
        {{kExample, "--export", "xlsx", "--output", "/dev/full"}, Setting::NoDisplay, 1, "", "No space left on device",
         "a workbook that cannot be written is a failed export, not success"},
        {{kExample, "--export", "xml", "--output", "/dev/full"}, Setting::NoDisplay, 1, "", "No space left on device",
         "the same for the XML workbook"},
        {{kExample, "--template", huge.fileName(), "--export", "pdf", "--output", dir.filePath("h.pdf")},
         Setting::NoDisplay, 1, "", "Memo1: Invalid floating point operation", "a fault in an object names the object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome result = run(c.arguments, c.setting);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // With standard output on /dev/full nothing reaches the test, so only the exit code and
        // standard error are compared.
        if (c.setting != Setting::FullOutput) {
            // The pattern is anchored at both ends, so an empty out requires standard output to be
            // empty.
            EXPECT_TRUE(QRegularExpression("^(" + c.out + ")$").match(result.out).hasMatch())
                << result.out.toStdString();
        }
        // Rows with an empty err rely on every text containing the empty one, so they make no
        // demand on standard error.
        EXPECT_TRUE(result.err.contains(c.err)) << result.err.toStdString();
    }
    // Written by the row where the second name is ignored with a warning, proving the export still
    // ran.
    EXPECT_TRUE(QFile::exists(dir.filePath("two.txt")));
    // Both rows whose load fails target s.fp3, so its absence covers both of them.
    EXPECT_FALSE(QFile::exists(dir.filePath("s.fp3"))) << "nothing is written after a failed load";
    // big.1.bmp is the name the first page's picture would get under the numbering the help
    // describes.
    EXPECT_FALSE(QFile::exists(dir.filePath("big.1.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("r.pdf"))) << "bad usage exports nothing";
    EXPECT_FALSE(QFile::exists(dir.filePath("s.prn"))) << "nor does a settings file that cannot be used";
}

// Without a display the protocol is prepared, saved, reopened and exported.
TEST(ProgramTest, HeadlessRunsWriteTheirFiles)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("protocol.fp3");
    const QString resaved = dir.filePath("again.fp3");
    const QString pdf = dir.filePath("protocol.pdf");
    Outcome result = run({kExample, "--save", saved, "--export", "pdf", "--output", pdf}, Setting::NoDisplay);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    // Only the first eight bytes are read: the header and the PDF version.
    EXPECT_TRUE(pdfFile.read(8).startsWith("%PDF-1.5"));

    // Format names are taken in either case; the text export writes the ANSI page.
    const QString text = dir.filePath("protocol.txt");
    result = run({kExample, "--export", "TXT", "--output", text}, Setting::NoDisplay);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = textFile.readAll();
    EXPECT_TRUE(bytes.contains("\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB")) << "\"Протокол\" in code page 1251";
    // The text ends with CRLF after the last line, followed by a form feed.
    EXPECT_TRUE(bytes.endsWith("\r\n\f"));

    // The two workbooks: a zip package and an XML document.
    for (const char* format : {"xlsx", "xml"}) {
        const QString book = dir.filePath(QStringLiteral("protocol.%1").arg(QLatin1String(format)));
        // The workbooks are exported from the saved prepared report, not from the data file, which
        // also tests that reopening works.
        result = run({"--open", saved, "--export", format, "--output", book}, Setting::NoDisplay);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        QFile bookFile(book);
        ASSERT_TRUE(bookFile.open(QIODevice::ReadOnly));
        // An XML workbook begins with its declaration; an xlsx, being a zip package, begins with
        // the zip local-header signature.
        EXPECT_TRUE(bookFile.read(5).startsWith(QByteArray(format) == "xml" ? "<?xml" : "PK\x03\x04")) << format;
    }

    // A picture per page, numbered, at the resolution asked for.
    result = run({"--open", saved, "--export", "png", "--output", dir.filePath("protocol.png"), "--dpi", "192"},
                 Setting::NoDisplay);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("protocol.png")));
    // 1587 by 2245 pixels is about 8.27 by 11.69 inches at the 192 dpi asked for.
    EXPECT_EQ(QImage(dir.filePath("protocol.1.png")).size(), QSize(1587, 2245));

    // "-" is standard output: the pictures go there, not into a file named "-.1.png".
    QProcess piped;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    piped.setProcessEnvironment(environment);
    // The working directory is the temporary one, so a file named "-.1.png" would be created where
    // the check below looks for it.
    piped.setWorkingDirectory(dir.path());
    piped.start(kProgram, {"--open", saved, "--export", "png", "--output", "-"});
    ASSERT_TRUE(piped.waitForFinished(30000));
    EXPECT_EQ(piped.exitCode(), 0) << piped.readAllStandardError().toStdString();
    EXPECT_TRUE(piped.readAllStandardOutput().startsWith("\x89PNG\r\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("-.1.png")));

    result = run({"--open", saved, "--save", resaved}, Setting::NoDisplay);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile first(saved), second(resaved);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // Byte-equal files show that loading and saving a prepared report loses and adds nothing.
    EXPECT_EQ(first.readAll(), second.readAll()) << "a prepared report reopened and saved is the same document";
}

// The names of the standard output reach what the shell opened there, a
// regular file included, and keep how it was opened: appending stays
// appending.
TEST(ProgramTest, StandardOutputByItsNamesReachesARedirectedFile)
{
    QTemporaryDir dir;
    // Three names for file descriptor 1; each must reach the file the test opened for the child,
    // not a file of its own.
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        const QString target = dir.filePath(QStringLiteral("out.txt"));
        QFile before(target);
        // Truncated and refilled on every pass, so each name starts from the same one-line file.
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("earlier line\r\n");
        before.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        // Opening in append mode means a program that reopened the path with truncation would
        // erase the earlier line.
        process.setStandardOutputFile(target, QIODevice::Append);
        process.start(kProgram, {kExample, "--export", "txt", "--output", QString::fromLatin1(name)});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        const QByteArray written = after.readAll();
        EXPECT_TRUE(written.startsWith("earlier line\r\n")) << "the earlier content stays";
        // More than 200 bytes after the first line shows that the protocol text itself was
        // appended.
        EXPECT_GT(written.size(), 200) << "the protocol's text follows it";
    }
}

TEST(ProgramTest, DoubleDashLetsADataFileStartWithADash)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("-run.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A small data file with one value in the DATA section, written with CRLF line ends.
    file.write("[DATA]\r\nN1=\xC0\xC1\r\n");
    file.close();
    // Both names are relative, so the working directory decides where "-run.ini" is read from and
    // "out.fp3" is written; "--" keeps the leading dash from being read as an option.
    const Outcome result = run({"--save", "out.fp3", "--", "-run.ini"}, Setting::NoDisplay, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("out.fp3")));
}

// Targets that are not regular files are written into, never replaced.
TEST(ProgramTest, OutputGoesIntoPipesAndStandardOutput)
{
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    // Read through QProcess because the PDF is binary; run() would decode it as text.
    process.start(kProgram, {kExample, "--export", "pdf", "--output", "-"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray pdf = process.readAllStandardOutput();
    EXPECT_TRUE(pdf.startsWith("%PDF-1.5")) << "\"-\" is standard output";
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    // No working directory was set, so a stray "-" would appear in the test's own current
    // directory, which is the one checked.
    EXPECT_FALSE(QFile::exists(QStringLiteral("-"))) << "no file named \"-\" is made";

    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
    QProcess reader;
    // The reader is started first because opening a pipe for writing blocks until some process
    // opens it for reading.
    reader.start("cat", {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    const Outcome result = run({kExample, "--export", "pdf", "--output", fifo}, Setting::NoDisplay);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // cat exits only when the program closes its end of the pipe, so waiting for it shows the
    // program finished writing.
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_TRUE(reader.readAllStandardOutput().startsWith("%PDF-1.5")) << "the reader of the pipe gets the PDF";
    // Had the program replaced the pipe with a regular file, cat would have read nothing and the
    // path would now be a file.
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the pipe is still a pipe";
}

} // namespace
