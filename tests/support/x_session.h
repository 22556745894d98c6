// A private X display for driving the real program as an operator does: an
// Xvfb server, the openbox window manager (focus, placement, decorations),
// keys and mouse through the X test extension (xdotool) and screenshots of
// the whole screen (ImageMagick's import), read back as images.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class XSession {
public:
    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;

    // Starts the server on the first free display from :90 on, then the
    // window manager; Ok() tells whether both run. One session runs at a
    // time on the machine: the tests run side by side, and two windowed
    // programs with their servers on two shared cores miss the timing of
    // real input.
    XSession()
    {
        lock_ = ::open("/tmp/vantor-x-session.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_ >= 0)
            ::flock(lock_, LOCK_EX);
        for (int display = 90; display < 190 && !server_; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            auto server = std::make_unique<QProcess>();
            server->setStandardErrorFile(QProcess::nullDevice());
            server->start(QStringLiteral("Xvfb"),
                          {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
            if (!server->waitForStarted(5000))
                return;
            display_ = QStringLiteral(":%1").arg(display);
            // Another test may have taken the display in the meantime: the
            // server then ends at once and the next number is tried.
            if (waitUntil([&] { return run({QStringLiteral("xdpyinfo")}) == 0; }, 5000)
                && server->state() == QProcess::Running)
                server_ = std::move(server);
            else
                stop(*server);
        }
        if (!server_)
            return;
        // The window manager's own key bindings (Alt+F4, Alt+Space, …) would
        // take keys the tests send to the program: its configuration has none.
        QFile system(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        QString config = system.open(QIODevice::ReadOnly) ? QString::fromUtf8(system.readAll()) : QString();
        config.replace(QRegularExpression(QStringLiteral("<keyboard>.*</keyboard>"),
                                          QRegularExpression::DotMatchesEverythingOption),
                       QStringLiteral("<keyboard></keyboard>"));
        const QString configFile = home_.filePath(QStringLiteral("openbox-rc.xml"));
        QFile out(configFile);
        if (out.open(QIODevice::WriteOnly))
            out.write(config.toUtf8());
        out.close();
        manager_ = std::make_unique<QProcess>();
        manager_->setProcessEnvironment(Environment());
        manager_->setStandardErrorFile(QProcess::nullDevice());
        manager_->start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), configFile, QStringLiteral("--sm-disable")});
        managerUp_ = manager_->waitForStarted(5000) && waitUntil([&] {
            QString out;
            run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &out);
            return out.contains(QStringLiteral("window id"));
        }, 5000);
    }

    ~XSession()
    {
        if (manager_)
            stop(*manager_);
        if (server_)
            stop(*server_);
        if (lock_ >= 0)
            ::close(lock_);
    }

    bool Ok() const { return server_ && managerUp_; }
    const QString& Display() const { return display_; }
    // A folder that stands for the user's home in the programs started here.
    QString Home() const { return home_.path(); }

    // The environment of a program on this display: its own home and
    // settings, the real X platform rather than the tests' offscreen one.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        return environment;
    }

    // Runs a helper program on the display; its exit code (-1 when it did not
    // finish in ten seconds).
    int run(const QStringList& command, QString* output = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(command.first(), command.mid(1));
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output)
            *output = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // xdotool with these arguments.
    int xdotool(const QStringList& arguments, QString* output = nullptr) const
    {
        return run(QStringList{QStringLiteral("xdotool")} + arguments, output);
    }

    // Presses a key or a chord ("ctrl+f", "Page_Down") and waits until the
    // program has had time to act on it.
    void Key(const QString& keys, int settleMs = 60) const
    {
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
        QThread::msleep(settleMs);
    }

    void Type(const QString& text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        QThread::msleep(60);
    }

    // Mouse button 1 to 3, 4 and 5 for the wheel, at a point of the screen.
    void Click(QPoint at, int button, const QStringList& heldKeys = {}) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        for (const QString& key : heldKeys)
            xdotool({QStringLiteral("keydown"), key});
        xdotool({QStringLiteral("click"), QString::number(button)});
        for (const QString& key : heldKeys)
            xdotool({QStringLiteral("keyup"), key});
        QThread::msleep(100);
    }

    // The visible window whose title contains `title`, or 0 when none shows
    // within the time given.
    qulonglong FindWindow(const QString& title, int waitMs = 10000) const
    {
        qulonglong id = 0;
        waitUntil([&] {
            QString out;
            if (xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}, &out) == 0)
                id = out.split(u'\n', Qt::SkipEmptyParts).value(0).toULongLong();
            return id != 0;
        }, waitMs);
        return id;
    }

    // Whether a window with that title is gone within the time given.
    bool WindowGone(const QString& title, int waitMs = 5000) const
    {
        return waitUntil([&] {
            return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}) != 0;
        }, waitMs);
    }

    // The window's client area on the screen.
    QRect Geometry(qulonglong window) const
    {
        QString out;
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out);
        const auto value = [&](const char* name) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(out);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    QString WindowName(qulonglong window) const
    {
        QString out;
        xdotool({QStringLiteral("getwindowname"), QString::number(window)}, &out);
        return out.trimmed();
    }

    // The whole screen as the operator sees it; also written to `keepAs`
    // when given, for a person to look at.
    QImage Screenshot(const QString& keepAs = QString()) const
    {
        const QString file = keepAs.isEmpty() ? home_.filePath(QStringLiteral("screen.png")) : keepAs;
        run({QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), file});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Waits until the preview window shows the prepared report: the blank
    // page appears before the report is built, and until then the tool bar
    // and the menus take no input. Black pixels in the middle of the
    // window's upper half, clear of the page's frame, are its first lines.
    bool WaitForPrintedPage(qulonglong window, int waitMs = 20000) const
    {
        return waitUntil([&] {
            const QRect w = Geometry(window);
            const QImage screen = Screenshot();
            const QRect middle(w.left() + w.width() * 3 / 10, w.top() + 80, w.width() * 2 / 5, 260);
            if (screen.isNull() || !screen.rect().contains(middle))
                return false;
            int ink = 0;
            for (int y = middle.top(); y <= middle.bottom(); ++y)
                for (int x = middle.left(); x <= middle.right(); ++x)
                    ink += qGray(screen.pixel(x, y)) < 64 ? 1 : 0;
            return ink > 200;
        }, waitMs);
    }

    static bool waitUntil(const std::function<bool()>& ready, int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > waitMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

private:
    static void stop(QProcess& process)
    {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    int lock_ = -1;
    QTemporaryDir home_;
    QString display_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
    bool managerUp_ = false;
};
