/*
 * Runs a private cupsd for tests and reads back what it prints. The constructor builds a temporary
 * tree with configuration, spool, logs and a capture backend, and picks a free loopback port. It
 * then starts cupsd under a timeout, polls until the port accepts connections, and points the
 * client library at it through CUPS_SERVER; the destructor stops the daemon and restores the old
 * variable. The backend writes job-N.data first and renames a temp file to job-N.info last, so
 * NextJob treats each .info file as a finished job and counts per queue how many it has handed
 * out.
 */
#include "cups_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The first entry is written as the DefaultPrinter, so order matters.
const char* const kQueues[] = {"keep", "raw"};

// Binds to port 0, which value-initialised addr holds, so the kernel picks a free port; reads it
// back and releases it, returning 0 if bind or getsockname fails.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Readiness probe: true only when a TCP connect to the loopback port succeeds.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// False when opening or writing all bytes fails; empty permissions leave the file's defaults,
// otherwise they are set after closing.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return permissions == QFile::Permissions{} || file.setPermissions(permissions);
}

// The device of both queues: keeps the document as it arrived, then what
// it came with; the second file appears last, so its presence means done.
const char kBackend[] = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Job capture"'
  exit 0
fi
out="${DEVICE_URI#capture:}/job-$1"
if [ -n "$6" ]; then cat "$6" > "$out.data"; else cat > "$out.data"; fi
printf 'title=%s\ncopies=%s\noptions=%s\ntype=%s\n' "$3" "$4" "$5" "$CONTENT_TYPE" > "$out.tmp"
mv "$out.tmp" "$out.info"
exit 0
)";

// An empty server clears CUPS_SERVER rather than setting it to an empty value.
void pointClientAt(const QByteArray& server)
{
    if (server.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    // Forget the server read before, so the variable is read again.
    cupsSetServer(nullptr);
}

} // namespace

// Waits up to 30 s, then kills the process and reports -1 with empty output; a crash also reports
// -1 but still returns what was written.
QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// CUPS_SERVER is captured before anything changes it, so the destructor can put it back.
CupsServer::CupsServer() : previousServer_(qgetenv("CUPS_SERVER"))
{
    const QString root = dir_.path();
    for (const char* sub : {"etc", "bin", "bin/backend", "spool", "spool/tmp", "cache", "state", "log", "out/keep", "out/raw"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The server's own programs, with our backend in place of the system's.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
        if (QFileInfo::exists(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub)))
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub), root + QStringLiteral("/bin/") + QLatin1String(sub));
    // Owner-only, so the server runs it as root and it may write our folder.
    writeFile(root + QStringLiteral("/bin/backend/capture"), kBackend,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Chosen before cupsd.conf is written because its Listen line embeds the port.
    port_ = freeLoopbackPort();
    const QByteArray r = root.toUtf8();
    writeFile(root + QStringLiteral("/etc/cups-files.conf"),
              "ServerRoot " + r + "/etc\nServerBin " + r + "/bin\nRequestRoot " + r + "/spool\nTempDir " + r +
                  "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nAccessLog " + r +
                  "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                  "/log/page_log\nSystemGroup root\nFileDevice No\n");
    writeFile(root + QStringLiteral("/etc/cupsd.conf"),
              "Listen 127.0.0.1:" + QByteArray::number(port_) +
                  "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                  "MaxJobs 0\nPreserveJobFiles No\nPreserveJobHistory Yes\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    QByteArray printers;
    // E.g. "keep" gets DeviceURI capture:<root>/out/keep; the backend strips "capture:" to find
    // the folder for its files.
    for (const char* queue : kQueues)
        printers += QByteArray(queue == kQueues[0] ? "<DefaultPrinter " : "<Printer ") + queue + ">\nInfo " + queue +
                    "\nDeviceURI capture:" + r + "/out/" + queue +
                    "\nState Idle\nAccepting Yes\nShared No\n</" +
                    (queue == kQueues[0] ? "DefaultPrinter" : "Printer") + ">\n";
    writeFile(root + QStringLiteral("/etc/printers.conf"), printers);

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    // Bounded life: a test program that dies leaves no server behind for long.
    daemon_->start(QStringLiteral("timeout"),
                   {QStringLiteral("600"), QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("-f"), QStringLiteral("-c"),
                    root + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                    root + QStringLiteral("/etc/cups-files.conf")});
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms for up to 15 s, stopping early if cupsd exits.
    while (timer.elapsed() < 15000 && daemon_->state() != QProcess::NotRunning && !accepts(port_))
        QThread::msleep(50);
    // Checked again, since the loop may have ended by timeout rather than success.
    running_ = daemon_->state() != QProcess::NotRunning && accepts(port_);
    if (!running_) {
        QFile log(root + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        // Combines cupsd's merged output with its error log; a missing log fails to open and adds
        // nothing.
        problem_ = QString::fromUtf8(daemon_->readAll() + log.readAll());
        return;
    }
    // Only a running server is advertised; after a failed start CUPS_SERVER keeps its old value.
    pointClientAt(Server().toUtf8());
}

CupsServer::~CupsServer()
{
    // Asks cupsd to stop, then kills it after 10 s without exit.
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(10000)) {
            daemon_->kill();
            daemon_->waitForFinished();
        }
    }
    pointClientAt(previousServer_);
}

// Counts finished jobs, including those already returned by NextJob.
int CupsServer::JobCount(const QString& queue) const
{
    return QDir(dir_.path() + QStringLiteral("/out/") + queue).entryList({QStringLiteral("*.info")}).size();
}

std::unique_ptr<CapturedJob> CupsServer::NextJob(const QString& queue, int timeoutMs)
{
    // Any queue name other than "raw" shares the counter of "keep".
    int& taken = taken_[queue == QLatin1String("raw") ? 1 : 0];
    const QDir out(dir_.path() + QStringLiteral("/out/") + queue);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QStringList infos = out.entryList({QStringLiteral("job-*.info")});
        // Numeric order by job id: "job-10.info" gives "10.info", then "10", so it sorts after job
        // 9 where name order would put it first.
        std::sort(infos.begin(), infos.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt() <
                   b.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt();
        });
        // taken is the index of the next unseen job, which holds as long as no .info file is
        // removed.
        if (infos.size() > taken) {
            // chopped(5) drops ".info", leaving the common base of both files.
            const QString base = out.filePath(infos[taken]).chopped(5);
            ++taken;
            auto job = std::make_unique<CapturedJob>();
            QFile data(base + QStringLiteral(".data"));
            data.open(QIODevice::ReadOnly);
            job->data = data.readAll();
            QFile info(base + QStringLiteral(".info"));
            info.open(QIODevice::ReadOnly);
            for (const QByteArray& line : info.readAll().split('\n')) {
                // Value is the text after the first '=', so options that contain '=' stay whole.
                const QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
                if (line.startsWith("title="))
                    job->title = value;
                else if (line.startsWith("copies="))
                    job->copies = value.toInt();
                else if (line.startsWith("options="))
                    job->options = value;
                else if (line.startsWith("type="))
                    job->type = value;
            }
            return job;
        }
        // Checked after a scan, so a timeout of 0 still looks once.
        if (timer.elapsed() > timeoutMs)
            return nullptr;
        QThread::msleep(50);
    }
}

// The previous server is saved so the destructor can restore it.
NoCupsServer::NoCupsServer() : previousServer_(qgetenv("CUPS_SERVER"))
{
    // A port just found free: nothing answers there.
    pointClientAt(QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort()).toUtf8());
}

NoCupsServer::~NoCupsServer()
{
    pointClientAt(previousServer_);
}
