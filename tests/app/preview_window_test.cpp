// The program's window path driven as an operator would: the protocol opens
// in the preview, is searched, zoomed, set up, saved and loaded, and closing
// the preview ends the program's event loop.
#include "app/main_window.h"
#include "engine/engine_services.h"
#include "export/export_filters.h"
#include "preview/page_settings_form.h"
#include "preview/preview.h"
#include "preview/preview_form.h"
#include "preview/preview_prompts.h"
#include "preview/preview_services.h"
#include "printing/printing_services.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/registries.h"
#include "report/report_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include <functional>

namespace {

const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");
const QString kReference = QStringLiteral(VANTOR_TEST_DATA "/preview/protocol_window.png");

template <typename T>
T* shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

// Runs `step` once `ready` holds, checking every few milliseconds while the
// modal windows run their own loops; gives up after ten seconds.
// Polls `ready` every 10 ms for up to 10 s, then runs `step`. The wait ends
// with the returned guard at the latest: a wait left over from one test must
// not act on the next test's window.
[[nodiscard]] std::unique_ptr<QObject> when(std::function<bool()> ready, std::function<void()> step)
{
    auto guard = std::make_unique<QObject>();
    auto* timer = new QTimer(guard.get());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        const bool isReady = ready();
        if (!isReady && clock->elapsed() < 10000)
            return;
        timer->stop();
        if (isReady) {
            step();
            return;
        }
        ADD_FAILURE() << "the window never got ready";
        // Close what is open, so that the test ends instead of waiting.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
    });
    timer->start(10);
    return guard;
}

bool prepared()
{
    TfrxPreviewForm* form = shown<TfrxPreviewForm>();
    return form && !form->Preview()->Running() && form->Preview()->PageCount() > 0;
}

void press(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Prompts {
    PreviewPrompts saved = previewPrompts();
    QStringList asked;
    QString fileName;
    Prompts()
    {
        PreviewPrompts& p = previewPrompts();
        p.saveFileName = [this](QWidget*, const QString&, const QString&) { return fileName; };
        p.openFileName = [this](QWidget*, const QString&, const QString&) { return fileName; };
        p.confirm = [this](QWidget*, const QString& text) {
            asked << text;
            return true;
        };
        p.inform = [this](QWidget*, const QString& text) { asked << text; };
        p.error = [this](QWidget*, const QString& text) { asked << text; };
    }
    ~Prompts() { previewPrompts() = saved; }
};

// As the program starts: the export menu and the quick PDF button fill from
// the filters that exist.
void registerServices()
{
    RegisterEngineServices();
    RegisterPreviewServices();
    RegisterPrintingServices();
    // The registry must outlive the filters at exit, so it is made first.
    frxExportFilters();
    RegisterExportFilters();
}

// Share of pixels whose colour differs by more than `tolerance` in a channel.
double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance
                || std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                ++differing;
        }
    }
    return double(differing) / (double(x.width()) * x.height());
}

} // namespace

TEST(PreviewWindow, ProtocolIsShownWorkedOnAndClosed)
{
    registerServices();
    Prompts prompts;
    QTemporaryDir dir;
    TReportForm window(kExample, QString());
    TfrxReport& report = window.frxReport1();
    int previewClosed = 0;
    const auto appClose = report.OnClosePreview;
    report.OnClosePreview = [&](TfrxComponent* sender) {
        ++previewClosed;
        appClose(sender);
    };
    bool emptyBeforeTimer = false;
    report.OnPreview = [&](TfrxComponent*) { emptyBeforeTimer = report.PreviewPages()->Count() == 0; };

    const auto waiting = when(prepared, [&] {
        TfrxPreviewForm* form = shown<TfrxPreviewForm>();
        ASSERT_NE(form, nullptr) << "the preview did not show a page";
        TfrxPreview* preview = form->Preview();
        EXPECT_EQ(form->StatusText(0), QStringLiteral("Страница 1 из 1"));

        // The export menu lists the program's filters in the order they were made.
        const QList<QAction*> exports = form->ExportMenu()->actions();
        ASSERT_EQ(exports.size(), frxExportFilters().Count());
        ASSERT_GT(exports.size(), 0);
        for (int i = 0; i < exports.size(); ++i)
            EXPECT_EQ(exports[i]->text(), frxExportFilters().Items(i)->ExportDescription() + QStringLiteral("..."));
        EXPECT_TRUE(form->Command(QStringLiteral("PdfB"))->isVisible()) << "the quick PDF button";

        form->ZoomCB()->setEditText(QStringLiteral("150"));
        form->ZoomCBClick();
        EXPECT_DOUBLE_EQ(preview->Zoom(), 1.5);

        struct Search {
            QString text;
            const char* why;
        };
        const Search searches[] = {
            {QStringLiteral("Протокол"), "the title of the template"},
            {QStringLiteral("26041217"), "a serial number from the data file"},
            {QStringLiteral("-0,67"), "a correction from the data file"},
        };
        for (const Search& s : searches) {
            SCOPED_TRACE(s.why);
            EXPECT_TRUE(preview->Find(s.text, false, 0));
            EXPECT_TRUE(preview->FoundRect(0).has_value()) << "the match is highlighted";
        }
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(u'\n').toStdString();

        // Saved as prepared, then changed to A5 landscape for all pages and
        // prepared again; loading the saved file brings A4 back.
        prompts.fileName = dir.filePath(QStringLiteral("protocol.fp3"));
        form->Command(QStringLiteral("SaveB"))->trigger();
        EXPECT_TRUE(QFileInfo::exists(prompts.fileName));
        EXPECT_TRUE(prompts.asked.isEmpty()) << "a new file is written without asking";

        const auto settingUp = when([] { return shown<TfrxPageSettingsForm>() != nullptr; }, [] {
            TfrxPageSettingsForm* settings = shown<TfrxPageSettingsForm>();
            settings->SizeCB()->setCurrentIndex(settings->SizeCB()->findData(11));
            settings->LandscapeRB()->setChecked(true);
            settings->ApplyToAllRB()->setChecked(true);
            settings->accept();
        });
        form->Command(QStringLiteral("PageSettingsB"))->trigger();
        const QSizeF a5 = report.PreviewPages()->PageSize(0);
        EXPECT_NEAR(a5.width(), 210 * 3.77953, 1) << "the report was prepared again on A5 landscape";
        EXPECT_NEAR(a5.height(), 148 * 3.77953, 1);
        EXPECT_EQ(preview->PageCount(), 1);

        form->Command(QStringLiteral("OpenB"))->trigger();
        const QSizeF a4 = report.PreviewPages()->PageSize(0);
        EXPECT_NEAR(a4.width(), 210 * 3.77953, 1);
        EXPECT_NEAR(a4.height(), 297 * 3.77953, 1) << "the saved A4 page came back";
        EXPECT_TRUE(preview->Find(QStringLiteral("26041217"), false, 0)) << "with its data";

        press(form, Qt::Key_Escape);
    });
    window.FormCreate();
    EXPECT_TRUE(emptyBeforeTimer) << "the window opens before the report is prepared";
    EXPECT_EQ(previewClosed, 1);

    // As the program's entry does: the queued close ends the loop with 0.
    QEventLoop loop;
    QObject::connect(&window, &TReportForm::ClosedSignal, &loop, [&] { loop.exit(0); });
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    const int code = window.Closed() ? 0 : loop.exec();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(window.Closed());
}

// A prepared report opened by the program is what the window shows; the
// built-in protocol behind it must not be prepared in its place.
TEST(PreviewWindow, AnOpenedPreparedReportKeepsItsPagesUnderPageSettingsForAll)
{
    registerServices();
    Prompts prompts;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("three.fp3"));
    {
        // The protocol and two empty pages before it: what no preparation gives.
        TReportForm source(kExample, QString());
        TfrxReport& report = source.frxReport1();
        ASSERT_TRUE(report.PrepareReport());
        report.PreviewPages()->AddEmptyPage(0);
        report.PreviewPages()->AddEmptyPage(0);
        ASSERT_EQ(report.PreviewPages()->Count(), 3);
        report.PreviewPages()->SaveToFile(file);
    }
    TReportForm window(kExample, QString(), file);
    int pages = 0;
    QSizeF size;
    const auto waiting = when(prepared, [&] {
        TfrxPreviewForm* form = shown<TfrxPreviewForm>();
        const auto settingUp = when([] { return shown<TfrxPageSettingsForm>() != nullptr; }, [] {
            TfrxPageSettingsForm* settings = shown<TfrxPageSettingsForm>();
            settings->SizeCB()->setCurrentIndex(settings->SizeCB()->findData(11));
            settings->LandscapeRB()->setChecked(true);
            settings->ApplyToAllRB()->setChecked(true);
            settings->accept();
        });
        form->Command(QStringLiteral("PageSettingsB"))->trigger();
        pages = form->Preview()->PageCount();
        size = window.frxReport1().PreviewPages()->PageSize(2);
        form->close();
    });
    window.FormCreate();
    EXPECT_EQ(pages, 3) << "the opened report's pages stay";
    EXPECT_NEAR(size.width(), 210 * 3.77953, 1) << "and are A5 landscape";
    EXPECT_NEAR(size.height(), 148 * 3.77953, 1);
}

TEST(PreviewWindow, EscapeWhilePreparingStopsTheRun)
{
    registerServices();
    Prompts prompts;
    TReportForm window(kExample, QString());
    TfrxReport& report = window.frxReport1();
    bool sent = false;
    report.OnProgress = [&](TfrxReport*, TfrxProgressType type, int) {
        if (type != ptRunning || sent)
            return;
        sent = true;
        if (TfrxPreviewForm* form = shown<TfrxPreviewForm>())
            press(form, Qt::Key_Escape);
    };
    // Should the run finish before the key arrives, the window is closed by hand.
    const auto waiting = when([] { return prepared(); }, [] {
        if (TfrxPreviewForm* form = shown<TfrxPreviewForm>())
            form->close();
    });
    window.FormCreate();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(report.Terminated()) << "Esc during the run sets Terminated";
    QApplication::processEvents();
    EXPECT_TRUE(window.Closed()) << "the stopped run closed the preview and with it the program";
}

TEST(PreviewWindow, ScreenshotMatchesTheReference)
{
    registerServices();
    Prompts prompts;
    TReportForm window(kExample, QString());
    window.frxReport1().PreviewOptions().Maximized = false;
    // The reference shows the filters registered here. A test run before in
    // the same process may have registered the mail export, whose quick
    // button would then stand in the tool bar.
    window.frxReport1().PreviewOptions().Buttons |= pbNoEmail;
    QImage image;
    const auto waiting = when(prepared, [&] {
        TfrxPreviewForm* form = shown<TfrxPreviewForm>();
        form->resize(900, 1000);
        form->Preview()->SetZoomMode(zmWholePage);
        QApplication::processEvents();
        // Under a real display the picture is what the screen shows;
        // elsewhere the window draws itself the same way.
        QScreen* screen = form->windowHandle() ? form->windowHandle()->screen() : nullptr;
        if (QGuiApplication::platformName() == u"xcb" && screen)
            image = screen->grabWindow(form->winId()).toImage();
        else
            image = form->grab().toImage();
        form->close();
    });
    window.FormCreate();
    ASSERT_FALSE(image.isNull());
    const QString writeTo = qEnvironmentVariable("VANTOR_WRITE_SCREENSHOT");
    if (!writeTo.isEmpty())
        image.save(writeTo);
    const QImage reference(kReference);
    ASSERT_FALSE(reference.isNull()) << "reference missing: " << kReference.toStdString();
    EXPECT_EQ(image.size(), reference.size());
    // The window drawn offscreen matched the screenshot taken under Xvfb
    // pixel for pixel; the allowance absorbs smoothing differences, while a
    // single missing value (a few hundred dark pixels) still fails.
    const double share = differingShare(image, reference, 40);
    EXPECT_LT(share, 0.0002) << share * 100 << "% of the pixels differ from the reference";
}

TEST(PreviewWindow, WithoutADisplayTheProgramSaysSoAndExitsWith2)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol"), {kExample});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(err.count(u'\n'), 1) << "one line: " << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("--export"))) << err.toStdString();
}
