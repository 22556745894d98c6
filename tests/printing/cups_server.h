// A print server of the tests' own: a cupsd on a free loopback port with its
// configuration, spool and logs in a temporary folder, and two queues whose
// device is a small capture backend that keeps every job in a file ("keep"
// for documents, "raw" for raw jobs). The client library is pointed at it
// for the life of the object; the daemon is stopped with it, and gives up by
// itself after a few minutes should the test program die first.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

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
    int taken_[2] = {0, 0};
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
