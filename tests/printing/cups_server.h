// A print server of the tests' own: a cupsd on a free loopback port with its
// configuration, spool and logs in a temporary folder, and two queues whose
// device is a small capture backend that keeps every job in a file ("keep"
// for documents, "raw" for raw jobs, and "trays", which describes a device
// with paper sources, duplex and unprintable margins of 4.23 mm). The client library is pointed at it
// for the life of the object; the daemon is stopped with it, and gives up by
// itself after a few minutes should the test program die first.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

struct CapturedJob {
    QByteArray data;
    QString title;
    int copies = 0;
    QString options;
    QString type;
};

// Runs a program, returning its standard output; empty when it failed.
QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool Running() const { return running_; }
    // What went wrong starting the daemon (its error log included).
    const QString& Problem() const { return problem_; }
    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // Waits for the queue's next job (in submission order) to land; none after the timeout.
    std::unique_ptr<CapturedJob> NextJob(const QString& queue, int timeoutMs = 15000);
    // Jobs landed so far in a queue.
    int JobCount(const QString& queue) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> daemon_;
    int port_ = 0;
    bool running_ = false;
    QString problem_;
    QByteArray previousServer_;
    int taken_[3] = {0, 0, 0};
};

// Points the client library at a port where nothing listens, so that the
// printer list is the virtual printer alone whatever the machine has.
class NoCupsServer {
public:
    NoCupsServer();
    ~NoCupsServer();

private:
    QByteArray previousServer_;
};

namespace cups_server_detail {

inline const char* const kQueues[] = {"keep", "raw", "trays"};

// The device description of "trays": two papers, three sources, duplex;
// documents pass to the device as they are.
inline const char kTraysDescription[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TRAYS.PPD"
*Manufacturer: "Test"
*Product: "(Trays)"
*ModelName: "Trays"
*ShortNickName: "Trays"
*NickName: "Trays"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea A5/A5: "12 12 408 583"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
*OpenUI *InputSlot/Media Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Auto
*InputSlot Auto/Automatic: ""
*InputSlot Upper/Upper Tray: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
*OpenUI *Duplex/Two-Sided: PickOne
*OrderDependency: 30 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long Edge: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

inline int freeLoopbackPort()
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

inline bool accepts(int port)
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

inline bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return permissions == QFile::Permissions{} || file.setPermissions(permissions);
}

// The device of both queues: keeps the document as it arrived, then what
// it came with; the second file appears last, so its presence means done.
inline const char kBackend[] = R"(#!/bin/sh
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

inline void pointClientAt(const QByteArray& server)
{
    if (server.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    // Forget the server read before, so the variable is read again.
    cupsSetServer(nullptr);
}

} // namespace cups_server_detail

inline QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode)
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

inline CupsServer::CupsServer() : previousServer_(qgetenv("CUPS_SERVER"))
{
    const QString root = dir_.path();
    for (const char* sub : {"etc/ppd", "bin", "bin/backend", "spool", "spool/tmp", "cache", "state", "log", "out/keep",
                            "out/raw", "out/trays"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The server's own programs, with our backend in place of the system's.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
        if (QFileInfo::exists(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub)))
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub), root + QStringLiteral("/bin/") + QLatin1String(sub));
    // Owner-only, so the server runs it as root and it may write our folder.
    cups_server_detail::writeFile(root + QStringLiteral("/bin/backend/capture"), cups_server_detail::kBackend,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    port_ = cups_server_detail::freeLoopbackPort();
    const QByteArray r = root.toUtf8();
    cups_server_detail::writeFile(root + QStringLiteral("/etc/cups-files.conf"),
              "ServerRoot " + r + "/etc\nServerBin " + r + "/bin\nRequestRoot " + r + "/spool\nTempDir " + r +
                  "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nAccessLog " + r +
                  "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                  "/log/page_log\nSystemGroup root\nFileDevice No\n");
    cups_server_detail::writeFile(root + QStringLiteral("/etc/cupsd.conf"),
              "Listen 127.0.0.1:" + QByteArray::number(port_) +
                  "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                  "MaxJobs 0\nPreserveJobFiles No\nPreserveJobHistory Yes\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    QByteArray printers;
    for (const char* queue : cups_server_detail::kQueues)
        printers += QByteArray(queue == cups_server_detail::kQueues[0] ? "<DefaultPrinter " : "<Printer ") + queue + ">\nInfo " + queue +
                    "\nDeviceURI capture:" + r + "/out/" + queue +
                    "\nState Idle\nAccepting Yes\nShared No\n</" +
                    (queue == cups_server_detail::kQueues[0] ? "DefaultPrinter" : "Printer") + ">\n";
    cups_server_detail::writeFile(root + QStringLiteral("/etc/printers.conf"), printers);
    cups_server_detail::writeFile(root + QStringLiteral("/etc/ppd/trays.ppd"), cups_server_detail::kTraysDescription);

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    // Bounded life: a test program that dies leaves no server behind for long.
    daemon_->start(QStringLiteral("timeout"),
                   {QStringLiteral("600"), QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("-f"), QStringLiteral("-c"),
                    root + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                    root + QStringLiteral("/etc/cups-files.conf")});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000 && daemon_->state() != QProcess::NotRunning && !cups_server_detail::accepts(port_))
        QThread::msleep(50);
    running_ = daemon_->state() != QProcess::NotRunning && cups_server_detail::accepts(port_);
    if (!running_) {
        QFile log(root + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        problem_ = QString::fromUtf8(daemon_->readAll() + log.readAll());
        return;
    }
    cups_server_detail::pointClientAt(Server().toUtf8());
}

inline CupsServer::~CupsServer()
{
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(10000)) {
            daemon_->kill();
            daemon_->waitForFinished();
        }
    }
    cups_server_detail::pointClientAt(previousServer_);
}

inline int CupsServer::JobCount(const QString& queue) const
{
    return QDir(dir_.path() + QStringLiteral("/out/") + queue).entryList({QStringLiteral("*.info")}).size();
}

inline std::unique_ptr<CapturedJob> CupsServer::NextJob(const QString& queue, int timeoutMs)
{
    int& taken = taken_[queue == QLatin1String("raw") ? 1 : queue == QLatin1String("trays") ? 2 : 0];
    const QDir out(dir_.path() + QStringLiteral("/out/") + queue);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QStringList infos = out.entryList({QStringLiteral("job-*.info")});
        std::sort(infos.begin(), infos.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt() <
                   b.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt();
        });
        if (infos.size() > taken) {
            const QString base = out.filePath(infos[taken]).chopped(5);
            ++taken;
            auto job = std::make_unique<CapturedJob>();
            QFile data(base + QStringLiteral(".data"));
            data.open(QIODevice::ReadOnly);
            job->data = data.readAll();
            QFile info(base + QStringLiteral(".info"));
            info.open(QIODevice::ReadOnly);
            for (const QByteArray& line : info.readAll().split('\n')) {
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
        if (timer.elapsed() > timeoutMs)
            return nullptr;
        QThread::msleep(50);
    }
}

inline NoCupsServer::NoCupsServer() : previousServer_(qgetenv("CUPS_SERVER"))
{
    // A port just found free: nothing answers there.
    cups_server_detail::pointClientAt(QStringLiteral("127.0.0.1:%1").arg(cups_server_detail::freeLoopbackPort()).toUtf8());
}

inline NoCupsServer::~NoCupsServer()
{
    cups_server_detail::pointClientAt(previousServer_);
}
