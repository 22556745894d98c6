// The program in its preview window on a real X display, driven by real key
// and mouse events: every key of the preview, a sweep of keys it has no use
// for, typing in the tool bar's boxes, the wheel, the right-click menu,
// each dialog opened and closed again, and an export carried through its
// dialogs into a file. What the keys did is read off
// screenshots (the page's width on screen for the zoom, the shift of the
// picture for scrolling), and the program must end with 0 on Escape.
#include "export/export_filters.h"
#include "report/custom_export_filter.h"
#include "report/registries.h"
#include "support/office_reader.h"
#include "support/x_session.h"

#include "mail/mail_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(VANTOR_BINARY_DIR "/app/vantor-protocol");
const QString kExample = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");
// The title names the protocol after the date in the data file.
const QString kTitle = QStringLiteral("Протокол 11.12.2026");
const QRgb kWorkspaceGrey = qRgb(0x80, 0x80, 0x80);

// Screenshots are kept beside the build for a person to look at.
QString keep(const QString& name)
{
    const QString folder = QStringLiteral(VANTOR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

bool grey(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == kWorkspaceGrey;
}

// The width of the page on screen along the row: the longest stretch that is
// not workspace grey and starts right after grey (the tool bar and the
// window frame are not grey, the page with its frame is).
int pageSpan(const QImage& image, const QRect& area, int y)
{
    int best = 0;
    int start = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        const bool g = grey(image, x, y);
        if (!g && start < 0 && x > area.left() && grey(image, x - 1, y))
            start = x;
        if (g && start >= 0) {
            best = std::max(best, x - start);
            start = -1;
        }
    }
    if (start >= 0)
        best = std::max(best, area.right() + 1 - start);
    return best;
}

// How far the picture inside `area` moved between two screenshots, found as
// the shift that makes them agree best (positive: the content moved up or
// left, as scrolling down or right does).
int shift(const QImage& before, const QImage& after, const QRect& area, bool vertical, int maxShift)
{
    const auto grey = [&](const QImage& image) {
        std::vector<uint8_t> values(size_t(area.width()) * area.height());
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                values[size_t(y) * area.width() + x] = uint8_t(qGray(image.pixel(area.left() + x, area.top() + y)));
        return values;
    };
    const std::vector<uint8_t> a = grey(before), b = grey(after);
    const int w = area.width(), h = area.height();
    double bestScore = 1e300;
    int best = 0;
    for (int d = -maxShift; d <= maxShift; ++d) {
        long long sum = 0;
        int count = 0;
        for (int y = 0; y < h; y += 3) {
            const int y2 = vertical ? y - d : y;
            if (y2 < 0 || y2 >= h)
                continue;
            for (int x = 0; x < w; x += 4) {
                const int x2 = vertical ? x : x - d;
                if (x2 < 0 || x2 >= w)
                    continue;
                sum += std::abs(int(a[size_t(y) * w + x]) - int(b[size_t(y2) * w + x2]));
                ++count;
            }
        }
        // Small overlaps agree by chance: at least a third of the area counts.
        if (count < (w / 4) * (h / 3) / 3)
            continue;
        const double score = sum / count;
        if (score < bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

// The white stretches of the tool bar's row: the zoom box and the page box
// are the only pure white things there (the icons' paper is off-white).
QList<QRect> toolBarBoxes(const QImage& image, const QRect& window)
{
    for (int y = window.top() + 6; y < window.top() + 40; ++y) {
        QList<QRect> boxes;
        int start = -1;
        for (int x = window.left(); x <= window.right() + 1; ++x) {
            const bool white = x <= window.right() && image.pixel(x, y) == qRgb(255, 255, 255);
            if (white && start < 0)
                start = x;
            if (!white && start >= 0) {
                if (x - start >= 25)
                    boxes << QRect(start, y, x - start, 1);
                start = -1;
            }
        }
        if (boxes.size() >= 2)
            return boxes;
    }
    return {};
}

// Pixels of a box's field that are not white: its text, a selection.
int inkIn(const QImage& image, const QRect& box)
{
    int ink = 0;
    for (int y = box.top(); y < box.top() + 14; ++y)
        for (int x = box.left() + 1; x < box.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return ink;
}

class PreviewUnderX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Ok()) << "Xvfb, openbox and xdotool are needed (scripts/setup.sh installs them)";
        program_.setProcessEnvironment(x_.Environment());
        program_.setWorkingDirectory(x_.Home());
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(kProgram, {kExample});
        ASSERT_TRUE(program_.waitForStarted(10000));
        window_ = x_.FindWindow(kTitle, 20000);
        ASSERT_NE(window_, 0u) << "no window titled " << kTitle.toStdString() << " appeared";
        x_.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window_)});
        ASSERT_TRUE(x_.WaitForPrintedPage(window_)) << "the report was never shown";
    }

    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    void refresh() { screen_ = x_.Screenshot(); }
    QRect windowRect() const { return x_.Geometry(window_); }
    // The page view: below the tool bar, above the status bar and clear of
    // the scroll bars.
    QRect workspace() const
    {
        const QRect w = windowRect();
        return QRect(w.left() + 2, w.top() + 40, w.width() - 24, w.height() - 40 - 44);
    }
    // The page's width on screen in a row near the top of the view, which
    // crosses the page at every zoom; read until the window has settled on
    // the width expected, or for six seconds (a busy machine redraws late).
    int span(int expected = -1)
    {
        int width = 0;
        XSession::waitUntil([&] {
            refresh();
            width = pageSpan(screen_, workspace(), workspace().top() + 60);
            return expected < 0 || std::abs(width - expected) <= 3;
        }, 6000);
        return width;
    }
    bool alive() const { return program_.state() == QProcess::Running; }
    QString output() { return QString::fromLocal8Bit(program_.readAll()); }

    // Escape closes the preview, and closing the preview ends the program.
    void closeWithEscape()
    {
        ASSERT_TRUE(alive()) << output().toStdString();
        // A dialog just closed may have left the focus with the window
        // manager rather than with the preview.
        x_.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window_)});
        // The window manager has moved the focus; the program learns of it
        // by an event of its own, which a key sent at once can overtake.
        QThread::msleep(300);
        x_.Key(QStringLiteral("Escape"));
        if (!program_.waitForFinished(10000)) {
            QString focus;
            x_.xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}, &focus);
            x_.Screenshot(keep(QStringLiteral("escape-ignored")));
            ADD_FAILURE() << "Escape did not close the program; the focus was on \"" << focus.trimmed().toStdString()
                          << "\"";
            return;
        }
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0) << output().toStdString();
    }

    // A dialog that a key opened: it shows, and Escape closes it again.
    void dialogOpensAndCloses(const QString& keys, const QString& title, const char* why)
    {
        SCOPED_TRACE(why);
        x_.Key(keys, 200);
        const qulonglong dialog = x_.FindWindow(title);
        ASSERT_NE(dialog, 0u) << keys.toStdString() << " opened no window titled " << title.toStdString();
        x_.Screenshot(keep(QStringLiteral("dialog-") + QString(keys).replace(u'+', u'-')));
        x_.Key(QStringLiteral("Escape"), 200);
        EXPECT_TRUE(x_.WindowGone(title)) << "Escape left " << title.toStdString() << " open";
        ASSERT_TRUE(alive()) << output().toStdString();
        x_.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window_)});
    }

    XSession x_;
    QProcess program_;
    qulonglong window_ = 0;
    QImage screen_;
};

// A4 is 794 report pixels wide; the current page carries a two-pixel frame
// on either side.
int expectedSpan(double zoom)
{
    return int(std::lround(794 * zoom)) + 4;
}

TEST_F(PreviewUnderX, ZoomKeysWheelAndZoomBoxChangeThePageOnScreen)
{
    struct Step {
        QString keys;
        double zoom;
        const char* why;
    };
    const Step steps[] = {
        {QStringLiteral("ctrl+minus"), 0.75, "Ctrl+- zooms out a step"},
        {QStringLiteral("ctrl+minus"), 0.5, "and again"},
        {QStringLiteral("ctrl+minus"), 0.25, "down to the smallest zoom"},
        {QStringLiteral("ctrl+minus"), 0.25, "which holds"},
        {QStringLiteral("ctrl+equal"), 0.5, "Ctrl+= is Ctrl++ without Shift"},
        {QStringLiteral("ctrl+plus"), 0.75, "Ctrl++ zooms in"},
        {QStringLiteral("KP_Subtract"), 0.75, "the keypad's minus alone is not a zoom key"},
        {QStringLiteral("ctrl+KP_Subtract"), 0.5, "with Ctrl it is"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        x_.Key(s.keys, 150);
        EXPECT_NEAR(span(expectedSpan(s.zoom)), expectedSpan(s.zoom), 3);
    }

    // Ctrl+wheel over the page zooms by a tenth, the plain wheel scrolls.
    const QPoint middle = workspace().center();
    x_.Click(middle, 4, {QStringLiteral("ctrl")});
    EXPECT_NEAR(span(expectedSpan(0.6)), expectedSpan(0.6), 3) << "Ctrl+wheel up";
    x_.Click(middle, 5, {QStringLiteral("ctrl")});
    EXPECT_NEAR(span(expectedSpan(0.5)), expectedSpan(0.5), 3) << "Ctrl+wheel down";
    x_.Screenshot(keep(QStringLiteral("zoom-50")));

    // Typing in the zoom box: "150 %" and Enter.
    refresh();
    const QList<QRect> boxes = toolBarBoxes(screen_, windowRect());
    ASSERT_GE(boxes.size(), 2) << "the zoom and page boxes were not found in the tool bar";
    x_.Click(boxes[0].center(), 1);
    x_.Key(QStringLiteral("ctrl+a"));
    x_.Type(QStringLiteral("30 %"));
    x_.Key(QStringLiteral("Return"), 200);
    EXPECT_NEAR(span(expectedSpan(0.3)), expectedSpan(0.3), 3) << "30 % typed in the zoom box";

    x_.Key(QStringLiteral("ctrl+0"), 150);
    EXPECT_GT(span(), expectedSpan(0.75)) << "Ctrl+0 goes back to 100 %";
    x_.Screenshot(keep(QStringLiteral("zoom-100")));
    closeWithEscape();
}

TEST_F(PreviewUnderX, ArrowsPagesAndWheelScrollThePage)
{
    // At 200 % the A4 page is taller and wider than the view.
    for (int i = 0; i < 4; ++i)
        x_.Key(QStringLiteral("ctrl+plus"), 200);
    // The zoom is drawn when two screenshots in a row agree.
    QImage previous;
    XSession::waitUntil([&] {
        previous = screen_;
        refresh();
        return screen_ == previous;
    }, 6000);
    const QRect area = workspace();
    struct Step {
        QString keys;
        bool vertical;
        int moved;
        const char* why;
    };
    const Step steps[] = {
        {QStringLiteral("Down"), true, 8, "Down scrolls 8 pixels"},
        {QStringLiteral("Down"), true, 8, "every time"},
        {QStringLiteral("Up"), true, -8, "Up back"},
        {QStringLiteral("Next"), true, 300, "Page Down scrolls 300"},
        {QStringLiteral("Prior"), true, -300, "Page Up back"},
        {QStringLiteral("Right"), false, 8, "Right scrolls sideways"},
        {QStringLiteral("Left"), false, -8, "Left back"},
        {QStringLiteral("Home"), true, -8, "Home goes to the top of page 1"},
    };
    // How far the view moved since `before`, read until it has moved as far
    // as expected or for six seconds (a busy machine redraws late).
    const auto moved = [&](const QImage& before, bool vertical, int maxShift, int expected) {
        int found = 0;
        XSession::waitUntil([&] {
            refresh();
            found = shift(before, screen_, area, vertical, maxShift);
            return found == expected;
        }, 6000);
        return found;
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        refresh();
        const QImage before = screen_;
        x_.Key(s.keys, 150);
        EXPECT_EQ(moved(before, s.vertical, 320, s.moved), s.moved);
    }
    refresh();
    const QList<QRect> boxes = toolBarBoxes(screen_, windowRect());
    ASSERT_GE(boxes.size(), 2) << "the zoom and page boxes were not found in the tool bar";
    struct Wheel {
        QPoint at;
        const char* why;
    };
    // Anywhere in the window the wheel scrolls the page; the zoom box does
    // not step its zoom through the list.
    const Wheel wheels[] = {
        {area.center(), "a wheel step scrolls 20 pixels"},
        {boxes[0].center(), "over the zoom box as well"},
        {boxes[1].center(), "and over the page box"},
    };
    for (const Wheel& w : wheels) {
        SCOPED_TRACE(w.why);
        refresh();
        const QImage before = screen_;
        x_.Click(w.at, 5);
        EXPECT_EQ(moved(before, true, 60, 20), 20);
    }
    closeWithEscape();
}

TEST_F(PreviewUnderX, EachDialogOpensFromItsKeyAndClosesWithEscape)
{
    dialogOpensAndCloses(QStringLiteral("ctrl+f"), QStringLiteral("Искать текст"), "Ctrl+F: the search dialog");
    dialogOpensAndCloses(QStringLiteral("ctrl+o"), QStringLiteral("Открыть"), "Ctrl+O: Qt's open dialog, in Russian");
    dialogOpensAndCloses(QStringLiteral("ctrl+s"), QStringLiteral("Сохранить"), "Ctrl+S: Qt's save dialog, in Russian");
    // The print dialog, or without a print server the message that there
    // is no printer.
    dialogOpensAndCloses(QStringLiteral("ctrl+p"), QStringLiteral("Печать|Ошибка"), "Ctrl+P: printing");

    // The right-click menu, then its quick-PDF entry by the keyboard: Print,
    // Open, Save, the export sub-menu, then "Сохранить в PDF".
    x_.Click(workspace().topLeft() + QPoint(4, 4), 3);
    refresh();
    x_.Screenshot(keep(QStringLiteral("right-click-menu")));
    for (int i = 0; i < 5; ++i)
        x_.Key(QStringLiteral("Down"));
    dialogOpensAndCloses(QStringLiteral("Return"), QStringLiteral("PDF"), "the PDF export dialog from the menu");
    // The export sub-menu (PDF, the two workbooks, RTF, BMP, JPEG,
    // TIFF, text, printer text): its fourth entry, the RTF export, and its
    // eighth, the text export.
    struct MenuEntry {
        int downs;
        const char* title;
        const char* why;
    };
    for (const MenuEntry& entry : {MenuEntry{3, "Экспорт в RTF", "the RTF export dialog from the export sub-menu"},
                                   MenuEntry{7, "Экспорт в текст", "the text export dialog from the export sub-menu"}}) {
        x_.Click(workspace().topLeft() + QPoint(4, 4), 3);
        refresh();
        for (int i = 0; i < 4; ++i)
            x_.Key(QStringLiteral("Down"));
        x_.Key(QStringLiteral("Right"));
        for (int i = 0; i < entry.downs; ++i)
            x_.Key(QStringLiteral("Down"));
        dialogOpensAndCloses(QStringLiteral("KP_Enter"), QString::fromUtf8(entry.title), entry.why);
    }

    // F11: full screen and back.
    const QRect normal = windowRect();
    x_.Key(QStringLiteral("F11"), 400);
    EXPECT_EQ(windowRect().size(), QSize(XSession::kWidth, XSession::kHeight)) << "F11 fills the screen";
    x_.Key(QStringLiteral("F11"), 400);
    EXPECT_EQ(windowRect().size(), normal.size()) << "F11 again restores the window";

    // The search finds the first meter's number. (Typed in digits: the X
    // test extension types Cyrillic through a remapped key that now and then
    // loses a letter, and a text not found opens a message box instead.)
    x_.Key(QStringLiteral("ctrl+f"), 200);
    ASSERT_NE(x_.FindWindow(QStringLiteral("Искать текст")), 0u);
    x_.Type(QStringLiteral("26041217"));
    x_.Key(QStringLiteral("Return"), 300);
    EXPECT_TRUE(x_.WindowGone(QStringLiteral("Искать текст")));
    x_.Screenshot(keep(QStringLiteral("found")));
    closeWithEscape();
}

TEST_F(PreviewUnderX, SaveSuggestsTheProtocolsNameAndSaysItSaved)
{
    x_.Key(QStringLiteral("ctrl+s"), 200);
    ASSERT_NE(x_.FindWindow(QStringLiteral("Сохранить")), 0u);
    x_.Screenshot(keep(QStringLiteral("save-dialog")));
    // Enter takes the suggested name in the folder the program started in.
    x_.Key(QStringLiteral("Return"), 300);
    const QString saved = QDir(x_.Home()).filePath(kTitle + QStringLiteral(".fp3"));
    EXPECT_TRUE(XSession::waitUntil([&] { return QFileInfo(saved).size() > 0; }, 5000))
        << "nothing was saved as " << saved.toStdString();
    x_.Screenshot(keep(QStringLiteral("saved")));
    closeWithEscape();
}

TEST_F(PreviewUnderX, SpreadsheetFromTheExportMenuThroughItsDialogs)
{
    // The entry's place in the menu, from the filters as the program makes
    // them (the mail export among them).
    frxExportFilters();
    RegisterMailExport();
    RegisterExportFilters();
    int entry = -1;
    for (int i = 0; i < frxExportFilters().Count(); ++i)
        if (frxExportFilters().Items(i)->ClassName() == QStringLiteral("TfrxODSExport"))
            entry = i;
    ASSERT_GE(entry, 0);

    x_.Click(workspace().topLeft() + QPoint(4, 4), 3);
    refresh();
    for (int i = 0; i < 4; ++i)
        x_.Key(QStringLiteral("Down"));
    x_.Key(QStringLiteral("Right"));
    for (int i = 0; i < entry; ++i)
        x_.Key(QStringLiteral("Down"));
    x_.Key(QStringLiteral("KP_Enter"), 300);
    ASSERT_NE(x_.FindWindow(QStringLiteral("Open Document Таблица")), 0u);
    x_.Screenshot(keep(QStringLiteral("ods-dialog")));
    // OK, then the file-save dialog suggests the protocol's name in the
    // folder the program started in.
    x_.Key(QStringLiteral("Return"), 300);
    ASSERT_NE(x_.FindWindow(QStringLiteral("Сохранить")), 0u);
    x_.Screenshot(keep(QStringLiteral("ods-save-dialog")));
    x_.Key(QStringLiteral("Return"), 300);
    const QString written = QDir(x_.Home()).filePath(kTitle + QStringLiteral(".ods"));
    EXPECT_TRUE(XSession::waitUntil([&] { return QFileInfo(written).size() > 0; }, 10000))
        << "nothing was written as " << written.toStdString();
    EXPECT_EQ(office::ZipMember(written, QStringLiteral("mimetype")),
              QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    closeWithEscape();
}

TEST_F(PreviewUnderX, F11FillsTheScreenAndADoubleClickOnThePageEndsIt)
{
    const QRect screen = [&] {
        refresh();
        return screen_.rect();
    }();
    const QRect before = windowRect();
    x_.Key(QStringLiteral("F11"), 300);
    EXPECT_TRUE(XSession::waitUntil([&] { return windowRect() == screen; }, 6000))
        << "F11 left the window at " << windowRect().width() << "x" << windowRect().height();
    x_.Screenshot(keep(QStringLiteral("full-screen")));

    // Two clicks in quick succession on the page, as a hand gives them.
    const QPoint page = workspace().center();
    x_.xdotool({QStringLiteral("mousemove"), QString::number(page.x()), QString::number(page.y())});
    x_.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                QStringLiteral("60"), QStringLiteral("1")});
    EXPECT_TRUE(XSession::waitUntil([&] { return windowRect() == before; }, 6000))
        << "the double click left the window at " << windowRect().width() << "x" << windowRect().height();
    x_.Screenshot(keep(QStringLiteral("full-screen-ended")));
    closeWithEscape();
}

TEST_F(PreviewUnderX, KeysThePreviewHasNoUseForChangeNothingAnywhere)
{
    const QStringList sweep = {
        "a", "b", "c", "d", "e", "g", "h", "i", "j", "k", "l", "m", "n", "q", "r", "t", "u", "v", "w", "x", "y",
        "z", "1", "2", "5", "9", "0", "space", "plus", "minus", "percent", "comma", "period", "slash", "backslash",
        "bracketleft", "semicolon", "apostrophe", "grave", "equal", "asterisk", "BackSpace", "Delete", "Insert",
        "Control_L", "Control_R", "Shift_L", "Shift_R", "Alt_L", "Alt_R", "Super_L", "Caps_Lock", "Caps_Lock",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F12", "Pause", "Scroll_Lock", "Scroll_Lock",
        "KP_Add", "KP_Multiply", "KP_5", "ctrl+a", "ctrl+z", "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+w", "ctrl+q",
        "ctrl+shift+p", "ctrl+alt+s", "ctrl+shift+s", "alt+p", "shift+a", "alt+a", "alt+f", "shift+F10", "ctrl+Home", "ctrl+End",
        "ctrl+Next", "ctrl+Prior", "shift+Down", "ctrl+Tab",
    };
    const QList<QRect> boxes = [&] {
        refresh();
        return toolBarBoxes(screen_, windowRect());
    }();
    ASSERT_GE(boxes.size(), 2) << "the zoom and page boxes were not found in the tool bar";
    struct Place {
        std::optional<QPoint> click;
        const char* name;
    };
    const Place places[] = {
        {workspace().center(), "in the page"},
        {boxes[0].center(), "in the zoom box"},
        {boxes[1].center(), "in the page box"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // A key may have opened the zoom box's list (F4, Alt+Down): the
        // first click only closes it.
        x_.Click(workspace().center(), 1);
        if (place.click)
            x_.Click(*place.click, 1);
        for (const QString& key : sweep) {
            x_.Key(key, 20);
            ASSERT_TRUE(alive()) << "the program died on " << key.toStdString() << " " << place.name << ":\n"
                                 << output().toStdString();
        }
        x_.Screenshot(keep(QStringLiteral("sweep-%1").arg(&place - places)));
    }
    // None of the keys opened a window: after a click that closes a list
    // left open, the one Escape closes the preview.
    x_.Click(workspace().center(), 1);
    closeWithEscape();
}

TEST_F(PreviewUnderX, AWrongPageNumberIsRefusedAndTheBoxShowsThePageAgain)
{
    refresh();
    const QList<QRect> boxes = toolBarBoxes(screen_, windowRect());
    ASSERT_GE(boxes.size(), 2);
    x_.Click(boxes[1].center(), 1);
    x_.Key(QStringLiteral("ctrl+a"));
    x_.Key(QStringLiteral("BackSpace"));
    x_.Key(QStringLiteral("Return"), 300);
    ASSERT_NE(x_.FindWindow(QStringLiteral("Ошибка")), 0u) << "an empty page box is an error";
    x_.Key(QStringLiteral("Return"), 300);
    EXPECT_TRUE(x_.WindowGone(QStringLiteral("Ошибка")));
    x_.Screenshot(keep(QStringLiteral("page-box-restored")));
    // The box shows page 1 again: its white field has ink in it.
    refresh();
    EXPECT_GT(inkIn(screen_, boxes[1]), 30) << "the page box stayed empty";
    closeWithEscape();
}

} // namespace
