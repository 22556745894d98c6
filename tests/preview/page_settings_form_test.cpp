// The page settings dialog: how it shows sizes, how it reads what was typed
// and what it writes back to the page.
#include "preview_fixture.h"

#include "core/format_settings.h"
#include "preview/page_settings_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

// Sizes are shown in centimetres: a whole number has no decimals, anything else gets two decimals
// with the decimal separator from formatSettings.
TEST(PageSettingsForm, ShowsCentimetresWithTwoDecimalsOnlyWhenNeeded)
{
    PreviewFixture f;
    f.page->LeftMargin = 10;
    TfrxPageSettingsForm form(*f.page, f.report);
    const QChar separator = formatSettings().DecimalSeparator;
    EXPECT_EQ(form.WidthE()->text(), QStringLiteral("21")) << "A4 is 21 cm wide";
    EXPECT_EQ(form.HeightE()->text(), QStringLiteral("29") + separator + QStringLiteral("70"));
    EXPECT_EQ(form.MarginE(0)->text(), QStringLiteral("1")) << "a margin of 10 mm";
    // The item selected in the size list carries the page's paper code as its data.
    EXPECT_EQ(form.SizeCB()->currentData().toInt(), 9) << "the page's paper is selected";
    EXPECT_TRUE(form.PortraitRB()->isChecked());
    EXPECT_TRUE(form.ApplyToCurRB()->isChecked());
}

TEST(PageSettingsForm, TheSizeListStartsWithTheCustomSizeThatTypingSelects)
{
    PreviewFixture f;
    // A width that matches no listed paper makes the form select the first entry, the custom size.
    f.page->SetPaperWidth(200);
    TfrxPageSettingsForm custom(*f.page, f.report);
    EXPECT_EQ(custom.SizeCB()->itemText(0), QStringLiteral("Пользовательский"));
    EXPECT_EQ(custom.SizeCB()->currentIndex(), 0) << "a page of its own size shows the first entry";

    f.page->SetPaperSize(9);
    TfrxPageSettingsForm a4(*f.page, f.report);
    EXPECT_EQ(a4.SizeCB()->currentData().toInt(), 9);
    a4.HeightE()->setText(QStringLiteral("30"));
    // setText does not emit textEdited, so the test emits it itself to run what the form does when
    // the user types.
    emit a4.HeightE()->textEdited(QStringLiteral("30"));
    // Typing a height switches the list to the custom entry and leaves both typed texts as they
    // are.
    EXPECT_EQ(a4.SizeCB()->currentIndex(), 0) << "a typed height is a size of the page's own";
    EXPECT_EQ(a4.WidthE()->text(), QStringLiteral("21")) << "the typed sizes stay as typed";
    EXPECT_EQ(a4.HeightE()->text(), QStringLiteral("30"));
}

TEST(PageSettingsForm, ReadsNumbersWithCommaOrPointAndBlanks)
{
    struct Case {
        const char* text;
        std::optional<double> value;
        const char* why;
    };
    // A comma or a point both work as the decimal mark, and blanks anywhere are removed before
    // parsing. Empty text, a word and a value that overflows to infinity all give no number.
    const Case cases[] = {
        {"29,7", 29.7, "comma"},
        {"29.7", 29.7, "point"},
        {" 1 5 ", 15, "blanks are removed"},
        {"", std::nullopt, "nothing typed"},
        {"два", std::nullopt, "not a number"},
        {"1e999", std::nullopt, "not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TfrxPageSettingsForm::ParseNumber(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(PageSettingsForm, ChoosingAPaperAndOrientationWritesThePage)
{
    PreviewFixture f;
    TfrxPageSettingsForm form(*f.page, f.report);
    // The combo box is searched by its data, the paper code, rather than by its position.
    form.SizeCB()->setCurrentIndex(form.SizeCB()->findData(11)); // A5
    form.LandscapeRB()->setChecked(true);
    // Turning to landscape swaps the sizes in the fields, so the width field now shows 21 cm.
    EXPECT_EQ(form.WidthE()->text(), QStringLiteral("21")) << "A5 turned: 210 mm wide";
    // Margin field 1 feeds TopMargin, and the value is typed in centimetres: 2,5 cm is stored as
    // 25 mm.
    form.MarginE(1)->setText(QStringLiteral("2,5"));
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(f.page->Orientation(), poLandscape);
    EXPECT_EQ(f.page->PaperSize(), 11);
    EXPECT_DOUBLE_EQ(f.page->PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(f.page->PaperHeight(), 148);
    EXPECT_DOUBLE_EQ(f.page->TopMargin, 25);
}

TEST(PageSettingsForm, ATypingErrorLeavesThePageAsItWas)
{
    PreviewFixture f;
    TfrxPageSettingsForm form(*f.page, f.report);
    form.LandscapeRB()->setChecked(true);
    form.WidthE()->setText(QStringLiteral("широко"));
    // Accept refuses the dialog: the width cannot be parsed, so exactly one prompt appears in
    // f.asked.
    form.accept();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(f.asked.size(), 1);
    // Landscape was chosen before accept, but the page is still portrait with width 210, so
    // nothing is written unless every field parses.
    EXPECT_EQ(f.page->Orientation(), poPortrait);
    EXPECT_DOUBLE_EQ(f.page->PaperWidth(), 210);
}
