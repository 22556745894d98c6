// The preview window over a store filled by hand: the zoom and page boxes,
// the status bar, which buttons show, the right-click menu and closing.
#include "preview_fixture.h"

#include "engine/engine_services.h"
#include "preview/preview.h"
#include "preview/preview_form.h"
#include "report/custom_export_filter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// closedPreview counts the report's OnClosePreview calls, so tests see whether and how often the
// window really closed.
struct ShownForm : PreviewFixture {
    TfrxPreviewForm form;
    int closedPreview = 0;

    // Maximized is turned off so the window shows at its own size. buttons is the button set the
    // toolbar is built from.
    explicit ShownForm(int pageCount = 1, int buttons = TfrxPreviewOptions::DefaultButtons)
    {
        for (int i = 0; i < pageCount; ++i)
            addPage(QStringLiteral("Протокол"));
        report.PreviewOptions().Maximized = false;
        report.PreviewOptions().Buttons = buttons;
        report.OnClosePreview = [this](TfrxComponent*) { ++closedPreview; };
        form.SetReport(&report);
        form.InitWindow();
        form.show();
        // Processing events lets the shown window lay itself out before a test reads it.
        QApplication::processEvents();
    }

    // The key press goes to the form itself, where shortcuts such as Escape and F11 are handled.
    void press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }
};

} // namespace

TEST(PreviewForm, ZoomBoxReadsPercentages)
{
    ShownForm f;
    struct Case {
        const char* text;
        double zoom;
        bool error;
        const char* why;
    };
    // The cases run in order on one form, so a case whose text is refused keeps the zoom of the
    // case before it: "сто" and the empty box both leave the 0.25 from "12,5".
    const Case cases[] = {
        {"150", 1.5, false, "a plain number is a percentage"},
        {"150 %", 1.5, false, "a blank and a percent sign are ignored"},
        {"75%", 0.75, false, "as the list shows it"},
        {"12,5", 0.25, false, "a comma is a decimal separator; 0.125 is raised to the lower bound"},
        {"сто", 0.25, true, "not a number: a message, the zoom stays"},
        {"", 0.25, false, "an empty box changes nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        f.asked.clear();
        f.form.ZoomCB()->setEditText(QString::fromUtf8(c.text));
        f.form.ZoomCBClick();
        EXPECT_DOUBLE_EQ(f.form.Preview()->Zoom(), c.zoom);
        // Only a text that is not a number produces a prompt; an empty box produces none.
        EXPECT_EQ(!f.asked.isEmpty(), c.error);
    }
    f.form.ZoomCB()->setEditText(QStringLiteral("150"));
    f.form.ZoomCBClick();
    // Events are processed before the box is read back in its normalised form, so 150 comes back
    // as "150%".
    QApplication::processEvents();
    EXPECT_EQ(f.form.ZoomCB()->currentText(), QStringLiteral("150%"));
}

TEST(PreviewForm, PageWidthEntryShowsTheResultingPercentage)
{
    ShownForm f;
    // Entry 6 of the list is the page-width mode, which the next line confirms by its text.
    f.form.ZoomCB()->setCurrentIndex(6);
    EXPECT_EQ(f.form.ZoomCB()->currentText(), QStringLiteral("По ширине"));
    f.form.ZoomCBClick();
    QApplication::processEvents();
    EXPECT_EQ(f.form.Preview()->ZoomMode(), zmPageWidth);
    // The box shows the computed zoom as a rounded percentage: a zoom of 1.2066 reads "121%".
    const QString expected = QStringLiteral("%1%").arg(qRound64(f.form.Preview()->Zoom() * 100));
    EXPECT_EQ(f.form.ZoomCB()->currentText(), expected);
}

TEST(PreviewForm, StatusBarAndPageBoxFollowThePage)
{
    ShownForm one;
    // A one-page form already shows its position in the first status slot.
    EXPECT_EQ(one.form.StatusText(0), QStringLiteral("Страница 1 из 1"));

    ShownForm f(3);
    f.form.Command(QStringLiteral("NextB"))->trigger();
    EXPECT_EQ(f.form.StatusText(0), QStringLiteral("Страница 2 из 3"));
    EXPECT_EQ(f.form.PageE()->text(), QStringLiteral("2"));
    // A number typed and confirmed goes to that page, and the status and the box follow it.
    f.form.PageE()->setText(QStringLiteral("3"));
    f.form.PageEClick();
    EXPECT_EQ(f.form.Preview()->PageNo(), 3);
    EXPECT_EQ(f.form.StatusText(0), QStringLiteral("Страница 3 из 3"));
    // An empty box is refused with one prompt, and the page stays at 3.
    f.form.PageE()->clear();
    f.form.PageEClick();
    EXPECT_EQ(f.asked.size(), 1) << "an empty page box is an error";
    EXPECT_EQ(f.form.Preview()->PageNo(), 3);
}

TEST(PreviewForm, DuringTheFirstPassThePanelCountsThePagesSoFar)
{
    // The engine services are registered so PrepareReport can really run the report in two passes.
    RegisterEngineServices();
    PreviewFixture f;
    f.report.EngineOptions().DoublePass = true;
    f.report.PreviewOptions().Maximized = false;
    TfrxPreviewForm form;
    form.SetReport(&f.report);
    form.InitWindow();
    QStringList shown;
    // Only signals that come with pages in the store are recorded, so the first entry comes from
    // the first page of the first pass.
    QObject::connect(form.Preview(), &TfrxPreview::PageChanged, [&] {
        if (form.Preview()->PageCount() > 0)
            shown << form.StatusText(0);
    });
    ASSERT_TRUE(f.report.PrepareReport(true));
    // At least two entries are needed for the first and the last to come from different passes.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.first(), QStringLiteral("Первый проход: страница  1")) << "two blanks before the number";
    EXPECT_EQ(shown.last(), QStringLiteral("Страница 1 из 1")) << "the final pass shows the position";
}

// A notice (a data file not found, say, given before the window shows, or
// a finished save) goes in the first message slot: the page position stays
// in view beside it.
TEST(PreviewForm, ANoticeLeavesThePagePositionInView)
{
    PreviewFixture f;
    f.addPage(QStringLiteral("Протокол"));
    f.report.PreviewOptions().Maximized = false;
    TfrxPreviewForm form;
    form.SetReport(&f.report);
    form.InitWindow();
    const QString notice = QStringLiteral("Файл данных не найден: поля протокола пусты");
    // The notice is given before show, as when it comes out of preparing the report before the
    // window appears.
    form.ShowNotice(notice);
    form.show();
    QApplication::processEvents();
    // Slot 1 holds the notice while slot 0 keeps the page position.
    EXPECT_EQ(form.StatusText(1), notice);
    EXPECT_EQ(form.StatusText(0), QStringLiteral("Страница 1 из 1"));
    auto* bar = form.findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    // An empty currentMessage means the notice was not sent as a temporary status message, which
    // would be drawn over the panels.
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << "nothing drawn over the panels";
    for (QLabel* panel : bar->findChildren<QLabel*>())
        EXPECT_TRUE(panel->isVisible()) << "panel \"" << panel->text().toStdString() << "\" hidden";
}

TEST(PreviewForm, ButtonsFollowTheButtonSet)
{
    const int all = TfrxPreviewOptions::DefaultButtons;
    struct Case {
        int buttons;
        QStringList hidden;
        QStringList shown;
        const char* why;
    };
    // Each case builds its own form from its set. pbNoClose and pbNoFullScreen are added to the
    // full set; pbZoom and pbNavigator are taken out of it.
    const Case cases[] = {
        {all, {}, {"PrintB", "OpenB", "SaveB", "FindB", "ZoomPlusB", "FullScreenBtn", "OutlineB", "PageSettingsB",
                   "FirstB", "CancelB"},
         "the default set shows every button"},
        {all | pbNoClose, {"CancelB"}, {"FullScreenBtn", "PrintB"}, "pbNoClose hides the close button"},
        {all | pbNoFullScreen, {"FullScreenBtn"}, {"ZoomPlusB", "ZoomMinusB", "CancelB"},
         "pbNoFullScreen hides only the full-screen button"},
        {all & ~pbZoom, {"ZoomPlusB", "ZoomCB", "ZoomMinusB", "FullScreenBtn"}, {"FindB"},
         "without pbZoom the zoom commands go, full screen with them"},
        {all & ~pbNavigator, {"FirstB", "PriorB", "PageE", "NextB", "LastB"}, {"PrintB"},
         "without pbNavigator the page commands go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ShownForm f(1, c.buttons);
        for (const QString& name : c.hidden)
            EXPECT_FALSE(f.form.Command(name)->isVisible()) << name.toStdString();
        for (const QString& name : c.shown)
            EXPECT_TRUE(f.form.Command(name)->isVisible()) << name.toStdString();
        // With no PDF filter registered, the quick PDF command is hidden whatever the set.
        EXPECT_FALSE(f.form.Command(QStringLiteral("PdfB"))->isVisible()) << "no PDF filter is registered here";
    }
}

TEST(PreviewForm, CaptionsShowOnlyWhenAskedForAndOnlyOnButtonsThatHaveOne)
{
    struct Case {
        bool showCaptions;
        const char* command;
        Qt::ToolButtonStyle style;
        const char* why;
    };
    // Each case builds its own form, because ShowCaptions is set before InitWindow builds the
    // toolbar.
    const Case cases[] = {
        {false, "PrintB", Qt::ToolButtonIconOnly, "without ShowCaptions every button is an icon"},
        {true, "PrintB", Qt::ToolButtonTextBesideIcon, "a button with a caption shows it"},
        {true, "ZoomPlusB", Qt::ToolButtonTextBesideIcon, "a zoom button has one too"},
        {true, "FullScreenBtn", Qt::ToolButtonIconOnly, "full screen has only a hint"},
        {true, "PdfB", Qt::ToolButtonIconOnly, "a quick export has only a hint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PreviewFixture f;
        f.addPage(QStringLiteral("Протокол"));
        f.report.PreviewOptions().Maximized = false;
        f.report.PreviewOptions().ShowCaptions = c.showCaptions;
        TfrxPreviewForm form;
        form.SetReport(&f.report);
        form.InitWindow();
        // The toolbar's widget for the command is a QToolButton, whose style tells whether a
        // caption shows beside the icon.
        auto* button = qobject_cast<QToolButton*>(
            form.ToolBar()->widgetForAction(form.Command(QString::fromLatin1(c.command))));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), c.style);
    }
}

TEST(PreviewForm, RightClickMenuHoldsFileAndZoomCommandsOnly)
{
    ShownForm f;
    QStringList names;
    // Hidden actions are left out and separators are written as "-", so the list matches what the
    // menu shows.
    for (QAction* action : f.form.RightClickMenu()->actions())
        if (action->isVisible())
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(names, (QStringList{"PrintB", "OpenB", "SaveB", "FindB", "-", "ZoomPlusB", "ZoomMinusB",
                                  "FullScreenBtn"}));
}

TEST(PreviewForm, CommandsNeedPagesExceptOpening)
{
    // The form has no pages, so only commands that work without pages are enabled.
    ShownForm f(0);
    EXPECT_FALSE(f.form.Command(QStringLiteral("PrintB"))->isEnabled());
    EXPECT_FALSE(f.form.Command(QStringLiteral("SaveB"))->isEnabled());
    EXPECT_TRUE(f.form.Command(QStringLiteral("OpenB"))->isEnabled())
        << "an empty preview can open a prepared report";
    // Preparing disables opening too and turns the close button into a cancel button; stopping
    // turns it back.
    f.form.Preview()->PreparationStarted();
    EXPECT_FALSE(f.form.Command(QStringLiteral("OpenB"))->isEnabled()) << "not while preparing";
    EXPECT_EQ(f.form.CancelB()->text(), QStringLiteral("Отмена"));
    f.form.Preview()->PreparationStopped();
    EXPECT_EQ(f.form.CancelB()->text(), QStringLiteral("Закрыть"));
}

namespace {

// A registered filter, so that the window offers the export menu.
class ListedFilter : public TfrxCustomExportFilter {
public:
    // ShowDialog is off, so nothing modal opens if this filter is used.
    ListedFilter() { ShowDialog = false; }
    QString ExportDescription() const override { return QStringLiteral("Проба"); }
    bool StartExport() override { return true; }
    void ExportComponent(TfrxComponent*) override {}
};

} // namespace

TEST(PreviewForm, TheRightClickExportMenuIsEnabledWithTheExportButton)
{
    // The filter is constructed before the forms, so each form built below is set up with it
    // present.
    ListedFilter filter;
    struct Case {
        int pages;
        bool preparing;
        bool enabled;
        const char* why;
    };
    const Case cases[] = {
        {1, false, true, "pages shown: export"},
        {0, false, false, "no pages: nothing to export"},
        {1, true, false, "not while preparing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ShownForm f(c.pages);
        if (c.preparing)
            f.form.Preview()->PreparationStarted();
        QAction* exportItem = nullptr;
        // The export item is the one with a submenu and the text "Экспорт". In each case its
        // enabled state must follow the export button's.
        for (QAction* action : f.form.RightClickMenu()->actions())
            if (action->menu() && action->text() == QStringLiteral("Экспорт"))
                exportItem = action;
        ASSERT_NE(exportItem, nullptr);
        EXPECT_EQ(f.form.Command(QStringLiteral("ExportB"))->isEnabled(), c.enabled);
        EXPECT_EQ(exportItem->isEnabled(), c.enabled);
        if (c.preparing)
            f.form.Preview()->PreparationStopped();
    }
}

TEST(PreviewForm, EscapeCancelsWhilePreparingAndClosesWhenIdle)
{
    ShownForm f;
    f.form.Preview()->PreparationStarted();
    // While preparing, Escape cancels the run, and neither Escape nor close() hides the window or
    // raises OnClosePreview.
    f.press(Qt::Key_Escape);
    EXPECT_TRUE(f.report.Terminated());
    EXPECT_TRUE(f.form.isVisible()) << "closing is refused while preparing";
    f.form.close();
    EXPECT_TRUE(f.form.isVisible());
    EXPECT_EQ(f.closedPreview, 0);

    f.form.Preview()->PreparationStopped();
    // Once idle, Escape closes the window and raises OnClosePreview. A later close() on the hidden
    // window does not raise it again.
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(f.closedPreview, 1) << "OnClosePreview is raised once";
    f.form.close();
    EXPECT_EQ(f.closedPreview, 1);
}

TEST(PreviewForm, CancelStopsAScriptThatNeverEnds)
{
    // No time limit in the window: the operator's Cancel is what stops it,
    // so the window has to take the click while the script spins.
    RegisterEngineServices();
    ShownForm f(0);
    // The script's main block loops for ever, so PrepareReport returns only once the run is
    // cancelled.
    f.report.ScriptText = QStringList{QStringLiteral("begin while True do ; end.")};
    bool cancelShown = false;
    // The timer fires only if the window's events are handled while the script runs. It records
    // the button's text and then clicks it, which ends the run.
    QTimer::singleShot(300, &f.form, [&f, &cancelShown] {
        cancelShown = f.form.CancelB()->text() == QStringLiteral("Отмена");
        f.form.CancelB()->click();
    });
    // A cancelled run returns false, yet it leaves no errors and keeps the window open.
    EXPECT_FALSE(f.report.PrepareReport());
    EXPECT_TRUE(cancelShown) << "the button reads Cancel while the main block runs";
    EXPECT_TRUE(f.report.Terminated());
    EXPECT_TRUE(f.report.Errors.IsEmpty()) << "a cancelled run is not an error to show";
    EXPECT_TRUE(f.form.isVisible()) << "Cancel stopped the run, it did not close the window";
}

TEST(PreviewForm, FullScreenHidesTheBarsAndADoubleClickEndsIt)
{
    ShownForm f;
    // F11 enters full screen and hides the toolbar; the DoubleClicked signal, emitted by hand
    // here, ends it.
    f.press(Qt::Key_F11);
    EXPECT_TRUE(f.form.FullScreen());
    EXPECT_FALSE(f.form.ToolBar()->isVisible());
    emit f.form.Preview()->DoubleClicked();
    EXPECT_FALSE(f.form.FullScreen());
    EXPECT_TRUE(f.form.ToolBar()->isVisible());
}

namespace {

// A filter that tries to close the window while the export runs.
class ClosingFilter : public TfrxCustomExportFilter {
public:
    // The filter holds the form by reference, so it must not outlive it; ShowDialog is off, so the
    // export needs no input.
    explicit ClosingFilter(TfrxPreviewForm& form) : TfrxCustomExportFilter(nullptr, true), form_(form)
    {
        ShowDialog = false;
    }
    bool StartExport() override { return true; }
    void ExportComponent(TfrxComponent*) override
    {
        // Each exported object tries to close the window and notes whether it stayed visible.
        // stayedOpen stays true only if every attempt was refused.
        form_.close();
        stayedOpen = stayedOpen && form_.isVisible();
        ++objects;
    }
    bool stayedOpen = true;
    int objects = 0;

private:
    TfrxPreviewForm& form_;
};

} // namespace

TEST(PreviewForm, ClosingWaitsForARunningExport)
{
    ShownForm f(2);
    ClosingFilter filter(f.form);
    // ExportTo has finished the whole export when it returns, so the counts checked next are
    // final.
    f.form.Preview()->ExportTo(&filter);
    EXPECT_GT(filter.objects, 0);
    EXPECT_TRUE(filter.stayedOpen) << "the window stays while the export runs";
    EXPECT_TRUE(f.form.isEnabled()) << "the progress window gave the preview back";
    EXPECT_EQ(f.closedPreview, 0);
    // A close after the export is taken, and it raises OnClosePreview once.
    f.form.close();
    EXPECT_EQ(f.closedPreview, 1) << "afterwards it closes";
}

namespace {

// A filter that writes a file per page, as the picture exports do.
class PerPageFilter : public TfrxCustomExportFilter {
public:
    PerPageFilter() : TfrxCustomExportFilter(nullptr, true)
    {
        ShowDialog = false;
        // The export never writes a file of this name; the files actually written are listed in
        // OutputFiles.
        FileName = QStringLiteral("/tmp/report.bmp");
    }
    bool StartExport() override
    {
        // OutputFiles is cleared at each start, so a second export lists only its own files.
        OutputFiles.clear();
        return true;
    }
    void StartExportPage(TfrxReportPage*, int index) override
    {
        // Each page gets its own file, numbered from 1: page indexes 0 to 2 give report.1.bmp to
        // report.3.bmp.
        OutputFiles += QStringLiteral("/tmp/report.%1.bmp").arg(index + 1);
    }
    void ExportComponent(TfrxComponent*) override {}
};

} // namespace

TEST(PreviewForm, AFinishedExportNamesTheFilesWritten)
{
    ShownForm f(3);
    QStringList notices;
    QObject::connect(f.form.Preview(), &TfrxPreview::Notice, [&](const QString& text) { notices << text; });
    PerPageFilter filter;
    f.form.Preview()->ExportTo(&filter);
    ASSERT_EQ(notices.size(), 1);
    // With three files written, the notice names the first and the last joined by an ellipsis,
    // instead of FileName.
    EXPECT_EQ(notices.first(), QStringLiteral("Экспорт завершен: /tmp/report.1.bmp … /tmp/report.3.bmp"))
        << "not the name given, which no file has";
}
