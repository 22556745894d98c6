// A report with every graphic view saved and loaded again, the attributes
// the file carries for them, and their prepared-page differences.
#include "report/bands.h"
#include "report/check_box_view.h"
#include "report/line_view.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/shape_view.h"
#include "report/serializer/xml_serializer.h"
#include "report/subreport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The check after reloading compares the picture's bytes with a second call, which relies on the
// same image encoding to the same bytes every time.
QByteArray pngBytes()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the whole report into an in-memory buffer and returns the bytes.
QByteArray save(TfrxReport& report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    return buffer.data();
}

// Problems found while reading end up in report.Errors, which the tests inspect rather than a
// return value.
void load(TfrxReport& report, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    report.LoadFromStream(buffer);
}

// Builds two pages. Page2 stays empty and is only the subreport's target. A title band on Page1
// holds one view of each graphic kind, with the attributes that the read-back test expects to find
// again. The check box gets only a left position, so its size stays as the view makes it.
void buildGraphics(TfrxReport& report)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* second = new TfrxReportPage(&report);
    second->SetName(QStringLiteral("Page2"));
    auto* band = new TfrxReportTitle(page);
    band->SetName(QStringLiteral("ReportTitle1"));
    band->SetBounds(0, 0, 700, 200);

    auto* line = new TfrxLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(10, 10, 100, 50);
    line->Diagonal = true;
    line->ArrowEnd = true;
    line->ArrowSolid = true;
    line->ArrowLength = 12;
    line->Frame().SetColor(clRed);
    line->Frame().SetWidth(2);

    auto* shape = new TfrxShapeView(band);
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetBounds(120, 10, 80, 40);
    shape->Shape = skRoundRectangle;
    shape->Curve = 2;
    shape->BrushStyle = bsDiagCross;
    shape->Color = clYellow;

    auto* picture = new TfrxPictureView(band);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(210, 10, 60, 40);
    picture->Picture().LoadFromData(pngBytes());
    picture->SetTransparent(true);
    picture->TransparentColor = clBlue;
    picture->Center = true;
    picture->FileLink = QStringLiteral("[Logo]");

    auto* check = new TfrxCheckBoxView(band);
    check->SetName(QStringLiteral("CheckBox1"));
    check->SetLeft(280);
    check->CheckStyle = csCheck;
    check->UncheckStyle = usMinus;
    check->CheckColor = clGreen;
    check->Expression = QStringLiteral("<Value> > 0");

    auto* sub = new TfrxSubreport(band);
    sub->SetName(QStringLiteral("Subreport1"));
    sub->SetBounds(10, 100, 200, 40);
    sub->SetReportPage(second);
    sub->PrintOnParent = true;
}

} // namespace

TEST(GraphicFile, EveryGraphicViewReadsBack)
{
    TfrxReport report;
    buildGraphics(report);
    const QByteArray saved = save(report);

    TfrxReport loaded;
    load(loaded, saved);
    // Errors must be empty, which shows the load went through every view without a problem.
    EXPECT_TRUE(loaded.Errors.IsEmpty());

    auto* line = dynamic_cast<TfrxLineView*>(loaded.FindObject(QStringLiteral("Line1")));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->Diagonal);
    EXPECT_TRUE(line->ArrowEnd && line->ArrowSolid && !line->ArrowStart);
    EXPECT_EQ(line->ArrowLength, 12);
    EXPECT_EQ(line->Frame().Color(), clRed);
    EXPECT_EQ(line->Frame().Width(), 2);

    auto* shape = dynamic_cast<TfrxShapeView*>(loaded.FindObject(QStringLiteral("Shape1")));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape, skRoundRectangle);
    EXPECT_EQ(shape->Curve, 2);
    EXPECT_EQ(shape->BrushStyle, bsDiagCross);
    EXPECT_EQ(shape->Color, clYellow);

    auto* picture = dynamic_cast<TfrxPictureView*>(loaded.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Picture().Format(), PictureFormat::Png);
    EXPECT_EQ(picture->Picture().Bytes(), pngBytes());
    EXPECT_TRUE(picture->Transparent());
    // Color was never set in buildGraphics, so this checks the value the picture view carries
    // after loading.
    EXPECT_EQ(picture->Color, clNone);
    EXPECT_EQ(picture->TransparentColor, clBlue);
    EXPECT_TRUE(picture->Center);
    EXPECT_EQ(picture->FileLink, QStringLiteral("[Logo]"));

    auto* check = dynamic_cast<TfrxCheckBoxView*>(loaded.FindObject(QStringLiteral("CheckBox1")));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->CheckStyle, csCheck);
    EXPECT_EQ(check->UncheckStyle, usMinus);
    EXPECT_EQ(check->CheckColor, clGreen);
    EXPECT_EQ(check->Expression, QStringLiteral("<Value> > 0"));
    // The check box's width was never set, so this is the width it is given without SetBounds,
    // read back from the file.
    EXPECT_NEAR(check->Width(), 18.89765, 1e-9);

    auto* sub = dynamic_cast<TfrxSubreport*>(loaded.FindObject(QStringLiteral("Subreport1")));
    ASSERT_NE(sub, nullptr);
    // The page name in the file must resolve to the Page2 object of the loaded report.
    EXPECT_EQ(sub->ReportPage(), loaded.FindObject(QStringLiteral("Page2")));
    EXPECT_TRUE(sub->PrintOnParent);

    // The band with the views is written again byte for byte.
    const auto band = [](const QByteArray& file) {
        const qsizetype from = file.indexOf("<TfrxReportTitle");
        return file.mid(from, file.indexOf("</TfrxReportTitle>") - from).toStdString();
    };
    EXPECT_EQ(band(save(loaded)), band(saved));
}

TEST(GraphicFile, AttributesThePictureAndCheckBoxAlwaysWrite)
{
    TfrxReport report;
    buildGraphics(report);
    const QByteArray saved = save(report);
    struct Case {
        const char* text;
        const char* why;
    };
    // Each entry is a substring that the saved text must contain.
    const Case cases[] = {
        {"HightQuality=\"False\"", "HightQuality has no default and keeps its spelling"},
        {"Transparent=\"True\"", "Transparent has no default"},
        {"TransparentColor=\"16711680\"", "TransparentColor has no default"},
        {"Picture.PropData=\"0444617461", "the picture's bytes go in its Data entry"},
        {"CheckColor=\"32768\"", "CheckColor has no default"},
        {"CheckStyle=\"csCheck\"", "CheckStyle has no default"},
        {"Page=\"Page2\"", "the subreport names its page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(saved.contains(c.text)) << c.text;
    }
    EXPECT_FALSE(saved.contains("ImageIndex")) << "the picture store's index never goes to report files";
}

TEST(GraphicFile, PictureOnlyStoredWhileItsFlagIsOn)
{
    // This stand-alone view is not part of the report, so only the copy on the band affects what
    // is saved.
    TfrxPictureView view;
    view.Picture().LoadFromData(pngBytes());
    view.IsPictureStored = false;
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    auto* band = new TfrxReportTitle(page);
    auto* copy = new TfrxPictureView(band);
    copy->SetName(QStringLiteral("Picture1"));
    copy->Picture().LoadFromData(pngBytes());
    copy->IsPictureStored = false;
    EXPECT_FALSE(save(report).contains("Picture.PropData"));
}

TEST(GraphicFile, SubreportForgetsAPageThatIsFreed)
{
    TfrxReport report;
    buildGraphics(report);
    auto* sub = dynamic_cast<TfrxSubreport*>(report.FindObject(QStringLiteral("Subreport1")));
    ASSERT_NE(sub, nullptr);
    // Freeing the page must clear the subreport's pointer. After that, the saved file carries no
    // Page attribute for it.
    delete report.FindObject(QStringLiteral("Page2"));
    EXPECT_EQ(sub->ReportPage(), nullptr);
    EXPECT_FALSE(save(report).contains("Page=\"Page2\""));
}

TEST(GraphicFile, PreparedPageDifferences)
{
    TfrxReport report;
    buildGraphics(report);
    auto* picture = dynamic_cast<TfrxPictureView*>(report.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(picture, nullptr);
    // The reference has the same bounds as Picture1 but none of its other settings. Everything
    // that follows in the difference comes from ImageIndex and the transparency.
    TfrxPictureView reference;
    reference.SetBounds(210, 10, 60, 40);
    picture->ImageIndex = 3;
    const QByteArray diff = picture->Diff(&reference);
    EXPECT_TRUE(diff.contains(" ImageIndex=\"3\"")) << diff.toStdString();
    EXPECT_TRUE(diff.contains(" Transparent=\"1\"")) << diff.toStdString();
    EXPECT_TRUE(diff.contains(" TransparentColor=\"16711680\"")) << diff.toStdString();

    TfrxPictureView plain;
    plain.SetBounds(210, 10, 60, 40);
    const QByteArray same = plain.Diff(&reference);
    // Even a view that matches its reference writes ImageIndex, so a difference is never empty.
    EXPECT_EQ(same.trimmed(), QByteArray("ImageIndex=\"0\"")) << "ImageIndex is written even when nothing differs";

    EXPECT_FALSE(picture->FullDiff());
    auto* shape = report.FindObject(QStringLiteral("Shape1"));
    auto* line = report.FindObject(QStringLiteral("Line1"));
    EXPECT_FALSE(shape->FullDiff() || line->FullDiff()) << "lines and shapes have difference encodings";
    EXPECT_FALSE(report.FindObject(QStringLiteral("Subreport1"))->InPreparedPages());
    TfrxShapeView shapeReference;
    EXPECT_TRUE(shape->Diff(&shapeReference).contains(" Shape=\"1\""));
}

// A picture view is rebuilt from its template and its difference; what the
// difference leaves out comes from the template.
TEST(GraphicFile, PreparedPictureTakesItsOwnTransparencyOverItsTemplates)
{
    struct Case {
        bool templateTransparent;
        TColor templateColor;
        bool transparent;
        TColor color;
        const char* why;
    };
    const Case cases[] = {
        {true, clRed, false, clWhite, "a copy whose script cleared the transparency is drawn opaque"},
        {true, clRed, true, clWhite, "a copy whose transparent colour went back to white keeps white"},
        {false, clWhite, true, clBlue, "a copy made transparent over an opaque template"},
        {true, clBlue, true, clBlue, "a copy as its template"},
        {false, clWhite, false, clWhite, "a plain copy of a plain template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxPictureView templ;
        templ.SetTransparent(c.templateTransparent);
        templ.TransparentColor = c.templateColor;
        TfrxPictureView printed;
        printed.SetTransparent(c.transparent);
        printed.TransparentColor = c.color;
        // The difference holds only what printed changes from templ.
        const QByteArray diff = printed.Diff(&templ);

        // The rebuilt view starts from the template's values and then takes the difference. Only
        // what the difference carries can move it to the printed values. In the first case, the
        // difference must write Transparent explicitly for it to become false.
        TfrxPictureView rebuilt;
        rebuilt.SetTransparent(c.templateTransparent);
        rebuilt.TransparentColor = c.templateColor;
        TfrxXMLSerializer serializer;
        serializer.XMLToObj(diff, rebuilt);
        EXPECT_EQ(rebuilt.Transparent(), c.transparent) << diff.toStdString();
        EXPECT_EQ(rebuilt.TransparentColor, c.color) << diff.toStdString();
    }

    // Against a plain template nothing more is written than before.
    TfrxPictureView plain;
    // Two default views differ only by the ImageIndex entry that is always written.
    EXPECT_EQ(TfrxPictureView().Diff(&plain).trimmed(), QByteArray("ImageIndex=\"0\""));
}

TEST(GraphicFile, CheckBoxValue)
{
    struct Case {
        Variant value;
        bool checked;
        const char* why;
    };
    const Case cases[] = {
        {Variant::null(), false, "Null counts as unchecked"},
        {Variant(true), true, "true checks"},
        {Variant(0), false, "zero is false"},
        {Variant(5), true, "any other number is true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxCheckBoxView box;
        // Checked starts as the opposite of the expected value, so each case shows that ApplyValue
        // wrote it.
        box.Checked = !c.checked;
        box.ApplyValue(c.value);
        EXPECT_EQ(box.Checked, c.checked);
    }
}

namespace {

// A picture whose stored bytes are damaged loads empty, and the report says
// which picture, rather than leaving a blank on the page without a word.
TEST(GraphicFile, ADamagedPictureIsNamedInTheReportsErrors)
{
    TfrxReport report;
    buildGraphics(report);
    QByteArray text = save(report);
    // The PNG signature inside the picture's stored data, written as hex.
    const qsizetype signature = text.indexOf("89504E47");
    ASSERT_GT(signature, 0);
    text.replace(signature, 8, "00000000");
    TfrxReport loaded;
    load(loaded, text);
    // Exactly one error is expected, naming the picture, and the load still finishes.
    ASSERT_EQ(loaded.Errors.Items().size(), 1) << loaded.Errors.Items().join(u'\n').toStdString();
    EXPECT_TRUE(loaded.Errors.Items().first().startsWith(QStringLiteral("Picture1: ")))
        << loaded.Errors.Items().first().toStdString();
}

} // namespace
