// The picture export dialog: what each format offers, the numbers it
// accepts, and what OK hands back.
#include "preview/export_setup_dialog.h"
#include "preview/img_export_dialog.h"
#include "preview/preview_prompts.h"
#include "report/custom_export_filter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The smallest concrete filter: ExportComponent does nothing, which is enough to give the dialog a
// filter to read and write.
class PlainFilter : public TfrxCustomExportFilter {
public:
    PlainFilter() : TfrxCustomExportFilter(nullptr, true) {}
    void ExportComponent(TfrxComponent*) override {}
};

// Errors the dialog shows are collected instead of opening message boxes.
struct CollectedErrors {
    // Copied before the hook is replaced and restored by the destructor, so each case's error hook
    // is undone when that case ends.
    PreviewPrompts saved = previewPrompts();
    QStringList shown;
    CollectedErrors()
    {
        // Shown texts are appended here, so a test can count errors and read their text without
        // any message box.
        previewPrompts().error = [this](QWidget*, const QString& text) { shown << text; };
    }
    ~CollectedErrors() { previewPrompts() = saved; }
};

} // namespace

TEST(IMGExportDialog, OffersWhatTheFormatHas)
{
    struct OfferCase {
        // The first three flags set up the format and the subordinate mode; the next three are the
        // expected states of the quality field, the monochrome box and the separate-files box.
        bool jpeg, gif, subordinate;
        bool qualityEnabled, monochromeEnabled, separateShown;
        const char* why;
    };
    const OfferCase cases[] = {
        {false, false, false, false, true, true, "BMP, TIFF, PNG: no quality"},
        {true, false, false, true, true, true, "JPEG: quality"},
        {false, true, false, false, false, true, "GIF: no monochrome"},
        {false, false, true, false, true, false, "for the mail export: a single file, no choice"},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.why);
        PlainFilter filter;
        filter.Subordinate = c.subordinate;
        TfrxIMGExportOptions options;
        options.JPEG = c.jpeg;
        options.GIF = c.gif;
        TfrxIMGExportDialog dialog(filter, options);
        EXPECT_EQ(dialog.QualityE()->isEnabled(), c.qualityEnabled);
        EXPECT_EQ(dialog.MonochromeCB()->isEnabled(), c.monochromeEnabled);
        // The dialog is never shown, so isVisible would always be false; isVisibleTo asks only
        // whether the box would be visible if the dialog were shown.
        EXPECT_EQ(dialog.SeparateCB()->isVisibleTo(&dialog), c.separateShown);
        // A subordinate export hides the separate-files box and leaves it unchecked; in every
        // other case it is shown and checked.
        EXPECT_EQ(dialog.SeparateCB()->isChecked(), c.separateShown) << "separate files are on unless hidden";
    }
}

TEST(IMGExportDialog, OkTakesOnlyWholeNumbersInRange)
{
    struct NumberCase {
        const char* quality;
        const char* resolution;
        bool accepted;
        const char* shown;
        const char* why;
    };
    // Quality must be a whole number from 0 to 100 and resolution one from 1 to 9600. Each
    // rejected case must show exactly one error containing the given text.
    const NumberCase cases[] = {
        {"75", "300", true, "", "both in range"},
        {"", "300", false, "is not a valid integer value", "an empty quality"},
        {"150", "300", false, "from 0 to 100", "a quality above 100"},
        {"75", "0", false, "from 1 to 9600", "no resolution"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Declared first in the loop body, so it is destroyed after the dialog and its hook stays
        // in place for the dialog's whole life.
        CollectedErrors errors;
        PlainFilter filter;
        TfrxIMGExportOptions options;
        // JPEG is set so that the quality field is enabled and Check examines it.
        options.JPEG = true;
        TfrxIMGExportDialog dialog(filter, options);
        dialog.QualityE()->setText(QString::fromLatin1(c.quality));
        dialog.ResolutionE()->setText(QString::fromLatin1(c.resolution));
        EXPECT_EQ(dialog.Check(), c.accepted);
        EXPECT_EQ(errors.shown.size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_TRUE(errors.shown.value(0).contains(QString::fromLatin1(c.shown))) << errors.shown.join(u'\n').toStdString();
        }
    }
}

TEST(IMGExportDialog, StoreHandsBackEveryChoice)
{
    PlainFilter filter;
    // A non-empty page range makes the dialog select the page numbers choice, as the check below
    // shows.
    filter.PageRange = QStringLiteral("2-3");
    TfrxIMGExportOptions options;
    options.JPEG = true;
    options.Resolution = 150;
    options.CropImages = true;
    TfrxIMGExportDialog dialog(filter, options);
    EXPECT_EQ(dialog.ResolutionE()->text(), QStringLiteral("150"));
    EXPECT_TRUE(dialog.CropCB()->isChecked());
    EXPECT_TRUE(dialog.Pages()->PageNumbers()->isChecked()) << "a page range shows as the numbers choice";

    dialog.QualityE()->setText(QStringLiteral("40"));
    dialog.ResolutionE()->setText(QStringLiteral("600"));
    dialog.SeparateCB()->setChecked(false);
    dialog.CropCB()->setChecked(false);
    dialog.MonochromeCB()->setChecked(true);
    dialog.Pages()->CurrentPage()->setChecked(true);
    // Store is only meaningful after Check has accepted the fields.
    ASSERT_TRUE(dialog.Check());
    dialog.Store(options);
    EXPECT_EQ(options.JPEGQuality, 40);
    EXPECT_EQ(options.Resolution, 600);
    EXPECT_FALSE(options.SeparateFiles);
    EXPECT_FALSE(options.CropImages);
    EXPECT_TRUE(options.Monochrome);
    // Choosing the current page sets CurrentPageOnly on the filter and clears the earlier page
    // range.
    EXPECT_TRUE(filter.CurrentPageOnly);
    EXPECT_TRUE(filter.PageRange.isEmpty());
}
