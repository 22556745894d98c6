// The print dialog on the printer list as it is without a print server (the
// virtual printer with the whole paper table): what it shows from the
// report's options and what OK writes back.
#include "cups_server.h"
#include "print_fixture.h"

#include "printing/print_dialog.h"
#include "printing/print_dialog_pictures.h"
#include "printing/printers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every test here runs with none_ in place. As a member, it is built before SetUp and destroyed
// after TearDown, so both reloads of the printer list happen while it exists.
class PrintDialog : public ::testing::Test {
protected:
    // The printer list is reloaded before and after each test, so no test starts from what an
    // earlier test left, such as a FileName on the current printer.
    void SetUp() override { PrinterList().Reload(); }
    void TearDown() override { PrinterList().Reload(); }

    NoCupsServer none_;
};

// The runs of columns that hold any visible pixel, as [first, last] pairs:
// the separate things a picture shows from left to right.
std::vector<std::pair<int, int>> inkedColumns(const QImage& image, QRgb background)
{
    // Pairs of first and last inked column, in left-to-right order. For example, inked columns 3,
    // 4, 5 and 9 give {3,5} and {9,9}.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        // The !inked condition stops scanning a column at its first inked pixel, so each column
        // costs at most one full height.
        for (int y = 0; y < image.height() && !inked; ++y) {
            const QRgb pixel = image.pixel(x, y);
            // A pixel counts only if it is not fully transparent and differs from the background.
            // With background 0, any visible pixel counts; with opaque white, only non-white ones
            // do.
            inked = qAlpha(pixel) > 0 && pixel != background;
        }
        if (!inked)
            continue;
        // A run grows only when the previous column was inked. A single blank column between two
        // inked ones starts a new run, which is how separate stacks or picture and text are told
        // apart.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// The columns in which two renderings of the same widget differ.
std::vector<int> differingColumns(const QImage& a, const QImage& b)
{
    // The result is in ascending order with each column at most once, because the inner loop
    // breaks at the first differing pixel.
    std::vector<int> columns;
    // Only the area both images share is compared, so extra width or height in either image is
    // never reported.
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                columns.push_back(x);
                break;
            }
    return columns;
}

// The label's current pixmap as an image, so it can be compared pixel for pixel with a freshly
// drawn picture.
QImage shown(const QLabel* label)
{
    return label->pixmap().toImage();
}

} // namespace

TEST_F(PrintDialog, ShowsTheOptions)
{
    PrintFixture f(3);
    TfrxPrintOptions& o = f.report.PrintOptions();
    o.Copies = 3;
    o.Collate = false;
    o.PageNumbers = QStringLiteral("2-3");
    o.Reverse = true;
    o.PrintPages = ppEven;
    o.PrintMode = pmJoin;
    o.PrintOnSheet = 11;
    TfrxPrintDialog d(f.report, 2);
    EXPECT_EQ(d.PrinterCB()->currentText(), PrinterList().CurrentPrinter()->Name());
    EXPECT_EQ(d.CopiesE()->value(), 3);
    EXPECT_FALSE(d.CollateCB()->isChecked());
    EXPECT_TRUE(d.PageNumbersRB()->isChecked()) << "a range chooses the numbers button";
    EXPECT_EQ(d.PageNumbersE()->text(), QStringLiteral("2-3"));
    // Reverse set to true is expected to pick the reverse-order entry of the order box.
    EXPECT_EQ(d.OrderCB()->currentText(), QStringLiteral("Обратный (9-1)"));
    EXPECT_EQ(d.PrintPagesCB()->currentText(), QStringLiteral("Четные страницы"));
    EXPECT_EQ(d.DuplexCB()->currentText(), QStringLiteral("Горизонтальный"));
    EXPECT_EQ(d.PrintModeCB()->currentText(), QStringLiteral("Объединять маленькие страницы"));
    EXPECT_TRUE(d.SheetCB()->isEnabled());
    // The sheet box shows paper names, so the name is mapped back to a number through the current
    // printer; the stored 11 must survive that round trip.
    EXPECT_EQ(PrinterList().CurrentPrinter()->PaperNameToNumber(d.SheetCB()->currentText()), 11);
}

TEST_F(PrintDialog, ModeChoosesTheSheet)
{
    PrintFixture f(1);
    // Left at its default print mode, the report gets a disabled sheet box.
    TfrxPrintDialog d(f.report, 0);
    EXPECT_EQ(d.SheetCB()->itemText(0), QStringLiteral("По умолчанию"));
    EXPECT_FALSE(d.SheetCB()->isEnabled()) << "the default mode prints on each page's own paper";
    d.PrintModeCB()->setCurrentIndex(pmSplit);
    EXPECT_TRUE(d.SheetCB()->isEnabled());
    EXPECT_EQ(PrinterList().CurrentPrinter()->PaperNameToNumber(d.SheetCB()->currentText()), 9)
        << "a sheet mode starts on A4";
    // Going back to the default mode returns the sheet box to row 0, the "По умолчанию" entry.
    d.PrintModeCB()->setCurrentIndex(pmDefault);
    EXPECT_EQ(d.SheetCB()->currentIndex(), 0);
}

TEST_F(PrintDialog, StoredSheetComesBackOnOk)
{
    struct Case {
        int stored;
        QString shown;
        int written;
        const char* why;
    };
    // Stored 256 is shown as the first entry and written back unchanged. Stored 0 means no sheet:
    // it is shown as A4 and written back as 9.
    const Case cases[] = {
        {11, "A5", 11, "a paper of the printer"},
        {256, "По умолчанию", 256, "the printer's own paper is the first entry, not A4"},
        {0, "A4", 9, "no sheet chosen yet: a sheet mode starts on A4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(1);
        // pmScale is a sheet mode, so the box is enabled and shows the stored sheet rather than
        // the default entry.
        f.report.PrintOptions().PrintMode = pmScale;
        f.report.PrintOptions().PrintOnSheet = c.stored;
        TfrxPrintDialog d(f.report, 0);
        EXPECT_EQ(d.SheetCB()->currentText(), c.shown);
        // accept() runs without touching any widget, so what is written is exactly what the dialog
        // derived from the stored value.
        d.accept();
        EXPECT_EQ(f.report.PrintOptions().PrintOnSheet, c.written);
    }
}

TEST_F(PrintDialog, OkWritesTheChoices)
{
    struct Case {
        int pagesButton; // 0 all, 1 current, 2 numbers
        QString expectedNumbers;
        int sheetMode;
        int expectedSheet;
        const char* why;
    };
    const Case cases[] = {
        {0, "", pmDefault, 256, "all pages; the default sheet is the custom number"},
        {1, "2", pmScale, 9, "the current preview page; a sheet mode's A4"},
        {2, "1,3", pmDefault, 256, "the typed numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(3);
        // Case 1, the current-page button, expects PageNumbers "2" with this value of
        // CurPreviewPage.
        f.report.PreviewPages()->CurPreviewPage = 2;
        TfrxPrintDialog d(f.report, 0);
        QRadioButton* buttons[] = {d.AllRB(), d.CurPageRB(), d.PageNumbersRB()};
        // The numbers text is typed in every case. The all-pages and current-page cases therefore
        // show the typed text is written only when the numbers button is checked.
        d.PageNumbersE()->setText(QStringLiteral("1,3"));
        buttons[c.pagesButton]->setChecked(true);
        d.CopiesE()->setValue(4);
        d.CollateCB()->setChecked(false);
        // Order row 1 is expected to write Reverse as true.
        d.OrderCB()->setCurrentIndex(1);
        d.PrintPagesCB()->setCurrentIndex(ppOdd);
        // Duplex row 3 is read back through DuplexMode() on the dialog, not from the report's
        // print options.
        d.DuplexCB()->setCurrentIndex(3);
        d.PrintModeCB()->setCurrentIndex(c.sheetMode);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const TfrxPrintOptions& o = f.report.PrintOptions();
        EXPECT_EQ(o.PageNumbers, c.expectedNumbers);
        EXPECT_EQ(o.Copies, 4);
        EXPECT_FALSE(o.Collate);
        EXPECT_TRUE(o.Reverse);
        EXPECT_EQ(o.PrintPages, ppOdd);
        EXPECT_EQ(d.DuplexMode(), 3);
        EXPECT_EQ(o.PrintMode, TfrxPrintMode(c.sheetMode));
        EXPECT_EQ(o.PrintOnSheet, c.expectedSheet);
        // OK without the file box set leaves the current printer with no output file.
        EXPECT_TRUE(PrinterList().CurrentPrinter()->FileName.isEmpty());
    }
}

TEST_F(PrintDialog, PrintToFile)
{
    QTemporaryDir dir;
    // An empty taken.prn is created so that the overwrite question can come up.
    QFile existing(dir.filePath(QStringLiteral("taken.prn")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        QString chosen;
        bool replace;
        QString fileName; // empty: no output file
        int result;
        bool asked;
        const char* why;
    };
    // Case 2 chooses "taken" yet hits the existing taken.prn, so .prn is put in place before the
    // existence check.
    const Case cases[] = {
        {"out.pdf", false, "out.prn", QDialog::Accepted, false, "the extension becomes .prn"},
        {"taken", false, "", -1, true, "an existing file is not replaced without asking; the dialog stays open"},
        {"taken.prn", true, "taken.prn", QDialog::Accepted, true, "replaced when the answer is yes"},
        {"", false, "", QDialog::Rejected, false, "cancelling the file dialog cancels the print dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PrintFixture f(1);
        TfrxPrintDialog d(f.report, 0);
        // -1 is neither Accepted nor Rejected. Case 2 keeps it, which shows accept() neither
        // closed nor rejected the dialog when the overwrite was refused.
        d.setResult(-1);
        bool asked = false;
        // The hooks decide the chosen path and the overwrite answer. An empty chosen name returns
        // a null QString, as a cancelled file chooser does.
        d.ChooseFile = [&] { return c.chosen.isEmpty() ? QString() : dir.filePath(c.chosen); };
        d.ConfirmOverwrite = [&](const QString&) {
            asked = true;
            return c.replace;
        };
        d.FileCB()->setChecked(true);
        d.accept();
        EXPECT_EQ(d.result(), c.result);
        EXPECT_EQ(asked, c.asked);
        const QString& fileName = PrinterList().CurrentPrinter()->FileName;
        EXPECT_EQ(fileName, c.fileName.isEmpty() ? QString() : dir.filePath(c.fileName));
        // FileName belongs to the shared current printer, so it is cleared before the next case.
        PrinterList().CurrentPrinter()->FileName.clear();
    }
}

TEST_F(PrintDialog, CollatePictureFollowsTheCheckBox)
{
    const QImage collated = CollatePicture(true).toImage();
    const QImage uncollated = CollatePicture(false).toImage();
    EXPECT_EQ(collated.size(), uncollated.size()) << "the label keeps its place when the picture changes";
    EXPECT_NE(collated, uncollated);
    // Background 0 is fully transparent, so every drawn column counts. Collated shows two
    // separated groups and uncollated three.
    EXPECT_EQ(inkedColumns(collated, 0).size(), 2u) << "two stacks \"1 2 3\"";
    EXPECT_EQ(inkedColumns(uncollated, 0).size(), 3u) << "three stacks \"1 1\" \"2 2\" \"3 3\"";

    for (const bool collate : {true, false}) {
        SCOPED_TRACE(collate ? "shown collated" : "shown uncollated");
        PrintFixture f(3);
        f.report.PrintOptions().Collate = collate;
        TfrxPrintDialog d(f.report, 0);
        // CollatePicture takes the device pixel ratio, so the expected picture is drawn at the
        // label pixmap's own ratio to match pixel for pixel.
        const qreal ratio = d.CollateImage()->pixmap().devicePixelRatio();
        EXPECT_EQ(shown(d.CollateImage()), CollatePicture(collate, ratio).toImage());
        // click() toggles the box the way a user would.
        d.CollateCB()->click();
        EXPECT_EQ(shown(d.CollateImage()), CollatePicture(!collate, ratio).toImage()) << "after a click";
        // setChecked is used afterwards to show the picture follows the checked state, not only
        // clicks.
        d.CollateCB()->setChecked(collate);
        EXPECT_EQ(shown(d.CollateImage()), CollatePicture(collate, ratio).toImage()) << "after setting it back";
    }
}

TEST_F(PrintDialog, ModeEntriesShowTheirPictureAndTextAfterIt)
{
    PrintFixture f(1);
    TfrxPrintDialog d(f.report, 0);
    QComboBox* modes = d.PrintModeCB();
    // The view's item delegate must be a PrintModeDelegate; a null cast result means the list
    // draws entries some other way.
    auto* delegate = qobject_cast<PrintModeDelegate*>(modes->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr) << "the drop-down list draws its entries with the pictures";

    const struct {
        TfrxPrintMode mode;
        const char* text;
    } cases[] = {
        {pmDefault, "По умолчанию"},
        {pmSplit, "Разрезать большие страницы"},
        {pmJoin, "Объединять маленькие страницы"},
        {pmScale, "Масштабировать"},
    };
    std::vector<QImage> pictures;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Row int(c.mode) is read, so each mode sits at the row of its enum value.
        const QModelIndex index = modes->model()->index(int(c.mode), 0);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(c.text));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull());
        // The icon and PrintModePicture are both drawn at 64x32, so the two images can be compared
        // directly.
        pictures.push_back(icon.pixmap(64, 32).toImage());
        EXPECT_EQ(PrintModePicture(c.mode).pixmap(64, 32).toImage(), pictures.back());

        // The entry drawn on white at some distance from the list's edge.
        const int left = 10;
        // The option is taken from the list view itself, so font metrics and widget match what the
        // drop-down uses.
        QStyleOptionViewItem option;
        option.initFrom(modes->view());
        option.widget = modes->view();
        option.state = QStyle::State_Enabled;
        const QSize hint = delegate->sizeHint(option, index);
        EXPECT_GE(hint.height(), 32);
        // 74 pixels is the text's offset from the entry's edge, so the width hint must hold the
        // whole text past it.
        EXPECT_GE(hint.width(), 74 + option.fontMetrics.horizontalAdvance(index.data().toString()))
            << "wide enough for the whole text after the picture";
        option.rect = QRect(left, 0, hint.width(), hint.height());
        // With left at 10, the text rectangle must start at 84 and the picture rectangle end by
        // 84.
        EXPECT_EQ(delegate->TextRect(option).left(), left + 74);
        EXPECT_LE(delegate->PictureRect(option).right(), left + 74);

        // The image holds the 10-pixel margin plus the entry. It is filled white so inkedColumns
        // with a white background finds only what the delegate painted.
        QImage entry(left + hint.width(), hint.height(), QImage::Format_ARGB32);
        entry.fill(Qt::white);
        QPainter painter(&entry);
        delegate->paint(&painter, option, index);
        painter.end();
        const auto runs = inkedColumns(entry, qRgb(255, 255, 255));
        ASSERT_FALSE(runs.empty());
        EXPECT_GE(runs.front().first, left) << "nothing is drawn left of the entry";
        EXPECT_LT(runs.front().first, left + 74) << "the picture is at the left";
        // The first run reaching column left+70 or beyond is taken as the text, so the picture's
        // own run must end before column 80 for the checks below to pass.
        const auto text = std::find_if(runs.begin(), runs.end(), [&](auto run) { return run.second >= left + 70; });
        ASSERT_NE(text, runs.end()) << "the text is drawn";
        EXPECT_GE(text->first, left + 74) << "the text starts 74 pixels from the entry's edge";
        // Up to three pixels of slack: with left at 10, the text may begin anywhere from 84 to 87.
        EXPECT_LE(text->first, left + 77);
    }
    // Every pair is compared once, so no two modes may share a picture.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << "modes " << i << " and " << j << " have the same picture";
}

TEST_F(PrintDialog, ClosedModeBoxDrawsTheChosenEntryAsTheList)
{
    PrintFixture f(1);
    TfrxPrintDialog d(f.report, 0);
    // The mode box must be a PrintModeBox, which exposes EntryRect.
    auto* box = qobject_cast<PrintModeBox*>(d.PrintModeCB());
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(pmSplit);
    // The box is sized to its own hint so EntryRect reflects the room the box asks for.
    box->resize(box->sizeHint());
    const QRect entry = box->EntryRect();
    int longest = 0;
    for (int i = 0; i < box->count(); ++i)
        longest = std::max(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    // The entry must fit the 74-pixel offset plus the widest of all entry texts, not just the
    // current one.
    EXPECT_GE(entry.width(), 74 + longest) << "the box asks for room for every entry";

    // What the text and the picture each add to the face of the box.
    const QImage face = box->grab().toImage();
    const QString text = box->itemText(pmSplit);
    // Blanking the text and grabbing again marks the columns where the text was drawn. Restoring
    // the text and removing the icon then marks the picture's columns; the icon is not put back.
    box->setItemText(pmSplit, QString());
    const std::vector<int> textColumns = differingColumns(face, box->grab().toImage());
    box->setItemText(pmSplit, text);
    box->setItemIcon(pmSplit, QIcon());
    const std::vector<int> pictureColumns = differingColumns(face, box->grab().toImage());

    ASSERT_FALSE(textColumns.empty());
    // On the closed box, the text starts 74 to 77 pixels from the entry's left, as in the
    // drop-down list.
    EXPECT_GE(textColumns.front(), entry.left() + 74);
    EXPECT_LE(textColumns.front(), entry.left() + 77);
    ASSERT_FALSE(pictureColumns.empty());
    EXPECT_GE(pictureColumns.front(), entry.left());
    // Every column the picture changes lies left of the text offset.
    EXPECT_LT(pictureColumns.back(), entry.left() + 74);
}
