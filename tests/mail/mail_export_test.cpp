/*
 * Tests the mail export end to end: a fixture builds a two-page report with a PDF export as the
 * attachment and points the mail export at a local SMTP server. The mail export runs the attached
 * filter into a temporary file and passes each file as "path=name" to the OnSendMail handler. An
 * empty answer from the handler counts as sent; a non-empty one lets the built-in SMTP sending
 * run, and its outcome replaces the handler's text. Afterwards the temporary file is gone and the
 * filter's settings are restored. Cancelled or failing exports must send nothing, and the format
 * list must offer every filter except the mail export.
 */
#include "core/exception.h"
#include "export/export_fixture.h"
#include "export/pdf/pdf_export.h"
#include "export/text/txt_export.h"
#include "mail/mail_export.h"
#include "smtp_test_server.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// A report of two pages, a PDF export and a mail export that attaches it,
// none of them in the program's registry.
struct MailFixture : ExportFixture {
    TfrxPDFExport pdf{nullptr, true};
    TfrxMailExport mail{nullptr, true};
    QStringList handedOver;
    // Counts handler calls; a zero proves that a failed attachment never reached sending.
    int handlerCalls = 0;

    MailFixture()
    {
        addPages(2);
        report.ReportOptions().Name = QStringLiteral("Protocol");
        pdf.ShowProgress = false;
        mail.ShowDialog = false;
        mail.ShowProgress = false;
        mail.UseIniFile = false;
        mail.SmtpHost = QStringLiteral("127.0.0.1");
        mail.FromMail = QStringLiteral("lab@example.org");
        mail.Address = QStringLiteral("chief@example.org");
        mail.Subject = QStringLiteral("Протокол поверки");
        mail.TimeOut = 10;
        // The export run to make the attachment; nullptr attaches the prepared report itself, as
        // AttachesThePreparedReport shows.
        mail.AttachedFilter = &pdf;
    }

    // A handler that records the files and answers `result`.
    void handle(const QString& result)
    {
        // Only the file list is used; each entry is "path=name", and the path before the last '='
        // must exist while the handler runs.
        mail.OnSendMail = [this, result](const QString&, int, const QString&, const QString&, const QString&,
                                         const QString&, const QString&, const QString&, const QString&,
                                         const QStringList& files, int, bool) {
            ++handlerCalls;
            handedOver = files;
            for (const QString& entry : files)
                EXPECT_TRUE(QFileInfo(entry.left(entry.lastIndexOf(u'='))).isFile()) << "the file is there while sending";
            // Empty text counts as sent; any other text lets the built-in sending run.
            return result;
        };
    }
};

// An export whose pass fails after it has begun its file.
class FailingExport : public TfrxCustomExportFilter {
public:
    FailingExport() : TfrxCustomExportFilter(nullptr, true) { FileExtension = QStringLiteral(".bad"); }
    const ClassInfo& classInfo() const override { return TfrxCustomExportFilter::staticClassInfo(); }
    // Begins the output file and writes to it, so a partial file exists when ExportComponent
    // throws.
    bool StartExport() override
    {
        if (!PrepareFileName())
            return false;
        BeginOutput().write("half");
        return true;
    }
    // Throws on the first component, after output has begun.
    void ExportComponent(TfrxComponent*) override { throw Exception(QStringLiteral("disk full")); }
};

// An export that finds nothing to write to and says so by returning false.
class NoFileExport : public TfrxCustomExportFilter {
public:
    NoFileExport() : TfrxCustomExportFilter(nullptr, true) {}
    const ClassInfo& classInfo() const override { return TfrxCustomExportFilter::staticClassInfo(); }
    // Returning false here is the no-file case, which the tests expect to be reported as an error.
    bool StartExport() override { return false; }
    void ExportComponent(TfrxComponent*) override {}
};

// Listens on a free local port and returns its number; the server closes when it goes out of
// scope, so a connection to that port is then refused.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

TEST(MailExport, SendsTheProtocolAsPdfThroughARealServer)
{
    SmtpTestServer server({QStringLiteral("receive")});
    ASSERT_GT(server.Port(), 0);
    MailFixture f;
    f.mail.SmtpPort = server.Port();
    // "\\n" is a backslash followed by n in the text; the mail body shows it turned into a line
    // break.
    f.mail.Lines = {QStringLiteral("Строка 1\\nСтрока 2"), QStringLiteral("конец")};
    f.mail.Signature = {QStringLiteral("--"), QStringLiteral("Лаборатория")};
    // A handler with something to say lets the built-in sending run.
    f.handle(QStringLiteral("not sent by the handler"));

    EXPECT_TRUE(f.report.Export(&f.mail));
    EXPECT_TRUE(f.mail.Sent()) << f.mail.LastError().toStdString();
    EXPECT_TRUE(f.report.Errors.Items().isEmpty()) << f.report.Errors.Items().join(u'\n').toStdString();

    ASSERT_EQ(server.MessageCount(), 1);
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), QStringLiteral("Протокол поверки"));
    // Lines come first, then Signature, each ending in a line break.
    EXPECT_EQ(m["text"].toString(), QStringLiteral("Строка 1\nСтрока 2\nконец\n--\nЛаборатория\n"));
    const QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject pdf = attachments[0].toObject();
    EXPECT_EQ(pdf["name"].toString(), QStringLiteral("Protocol.pdf"));
    EXPECT_EQ(pdf["type"].toString(), QStringLiteral("application/pdf"));
    // qpdf --check exits 0 for a well-formed PDF; "file" is where the server stored the
    // attachment.
    EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf["file"].toString()}), 0);

    // The temporary file is gone and the PDF export is as it was.
    ASSERT_EQ(f.handedOver.size(), 1);
    // The attachment name is the report's Name plus the filter's extension.
    EXPECT_TRUE(f.handedOver[0].endsWith(QStringLiteral("=Protocol.pdf")));
    EXPECT_FALSE(QFileInfo::exists(f.handedOver[0].left(f.handedOver[0].lastIndexOf(u'='))));
    // These four checks show the filter's file name, Subordinate, dialog flag and output list are
    // back as before the mail export borrowed it.
    EXPECT_TRUE(f.pdf.FileName.isEmpty());
    EXPECT_FALSE(f.pdf.Subordinate);
    EXPECT_TRUE(f.pdf.ShowDialog);
    EXPECT_TRUE(f.pdf.OutputFiles.isEmpty());
}

TEST(MailExport, AttachesThePreparedReport)
{
    MailFixture f;
    f.mail.AttachedFilter = nullptr;
    f.handle(QString());
    EXPECT_TRUE(f.report.Export(&f.mail));
    EXPECT_TRUE(f.mail.Sent());
    ASSERT_EQ(f.handedOver.size(), 1);
    // Without an attached filter, the prepared report goes out under the report's name with .fp3.
    EXPECT_TRUE(f.handedOver[0].endsWith(QStringLiteral("=Protocol.fp3"))) << f.handedOver[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.handedOver[0].left(f.handedOver[0].lastIndexOf(u'='))));
}

TEST(MailExport, SendsNothingWithoutACompleteAttachment)
{
    struct Case {
        std::function<TfrxCustomExportFilter*(MailFixture&)> attach;
        bool errorReported;
        const char* why;
    };
    FailingExport failing;
    NoFileExport noFile;
    const Case cases[] = {
        {[](MailFixture& f) {
             f.mail.ShowDialog = true;
             // The stub answers the PDF dialog without showing it; the case text treats its answer
             // as a cancel.
             SetExportDialog(QStringLiteral("TfrxPDFExport"), [](TfrxCustomExportFilter&) { return 2; });
             return &f.pdf;
         },
         false, "the operator cancels the PDF dialog: nothing is sent, nothing reported"},
        {[&](MailFixture&) { return &failing; }, true, "the export fails halfway: its half file is not sent"},
        {[&](MailFixture&) { return &noFile; }, true, "the export writes no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MailFixture f;
        f.handle(QString());
        f.mail.AttachedFilter = c.attach(f);
        // Export may return false in these cases; the only outcome ruled out here is a true result
        // together with a sent mail.
        EXPECT_TRUE(f.report.Export(&f.mail) || !f.mail.Sent());
        // Clears the dialog stub before the checks, so it cannot reach later cases or tests.
        SetExportDialog(QStringLiteral("TfrxPDFExport"), nullptr);
        EXPECT_FALSE(f.mail.Sent());
        EXPECT_EQ(f.handlerCalls, 0);
        EXPECT_EQ(!f.report.Errors.Items().isEmpty(), c.errorReported) << f.report.Errors.Items().join(u'\n').toStdString();
        EXPECT_FALSE(f.mail.AttachedFilter->Subordinate) << "the filter's settings are restored";
    }
}

TEST(MailExport, HandlerAndBuiltInSending)
{
    MailFixture f;
    // Nothing listens on this port, so the built-in sending that the handler's non-empty answer
    // starts is refused.
    f.mail.SmtpPort = closedPort();
    f.handle(QStringLiteral("the handler could not send"));
    f.report.Export(&f.mail);
    EXPECT_EQ(f.handlerCalls, 1);
    EXPECT_FALSE(f.mail.Sent());
    // The built-in sending ran and its outcome replaced the handler's text.
    EXPECT_EQ(f.mail.LastError(), QStringLiteral("Connection refused. (10061)"));
}

TEST(MailExport, FormatListLeavesOutTheMailItself)
{
    TfrxPDFExport pdf;
    TfrxMailExport mail;
    TfrxTXTExport printerText;
    // The filters constructed above without the registry flag are expected in the list, the mail
    // export left out, and nullptr last for the prepared report.
    const std::vector<TfrxCustomExportFilter*> formats = MailAttachmentFormats();
    ASSERT_GE(formats.size(), 3u);
    EXPECT_EQ(formats.back(), nullptr) << "the prepared report comes last";
    EXPECT_EQ(formats[formats.size() - 2], &printerText) << "the printer text, registered last, just before it";
    EXPECT_NE(std::find(formats.begin(), formats.end(), &pdf), formats.end());
    EXPECT_EQ(std::find(formats.begin(), formats.end(), &mail), formats.end());

    // ...and it attaches like the others: a file under the report's name.
    MailFixture f;
    // Turned off so this run shows no progress while attaching.
    printerText.ShowProgress = false;
    f.mail.AttachedFilter = &printerText;
    f.handle(QString());
    f.report.Export(&f.mail);
    EXPECT_TRUE(f.mail.Sent()) << f.mail.LastError().toStdString();
    ASSERT_EQ(f.handedOver.size(), 1);
    EXPECT_TRUE(f.handedOver[0].endsWith(QStringLiteral("=Protocol") + printerText.FileExtension)) << f.handedOver[0].toStdString();
}
