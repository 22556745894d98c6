// Pictures and check boxes take their data when the engine prints them: the
// prepared pages carry each printing's own picture and mark.
#include "engine_fixture.h"

#include "platform/painter_canvas.h"
#include "report/check_box_view.h"
#include "report/picture_view.h"
#include "report/shape_view.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Prepares a one-page banded report whose data band holds two check boxes, a picture and a shape,
// then checks each printing's own copy of them. viewsOn collects the prepared copies by name from
// the bands on a prepared page, and the assertions compare them with the rows. The page is then
// drawn onto an image at two scales and colours are read at computed points. The OnGetValue
// handler reads the data set's current record while the engine prints, so the picture a row gets
// depends on RecNo at that moment.
template <class View>
std::vector<View*> viewsOn(TfrxReportPage* page, const QString& name)
{
    // Only bands and their direct children are searched, and copies come back in the page's object
    // order, which the test reads as one entry per printed row, index 0 first.
    std::vector<View*> found;
    for (TfrxComponent* band : page->Objects())
        for (TfrxComponent* child : band->Objects())
            if (auto* view = dynamic_cast<View*>(child); view && view->Name() == name)
                found.push_back(view);
    return found;
}

TEST(GraphicViewsPrepare, PicturesAndCheckBoxesTakeEachRowsData)
{
    QTemporaryDir dir;
    const QString red = dir.filePath("red.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(red));

    BandedReport r;
    RowData rows(QStringLiteral("Rows"), 4, 2); // g: 0, 0, 1, 1
    r.use(rows);
    TfrxDataBand* data = r.data(QStringLiteral("Data"), 0, 40, rows);
    auto* byField = new TfrxCheckBoxView(data);
    byField->SetName(QStringLiteral("ByField"));
    byField->SetBounds(0, 0, 20, 20);
    byField->DataSetBinding().SetDataSet(&rows.set);
    byField->DataField = QStringLiteral("g");
    auto* byExpression = new TfrxCheckBoxView(data);
    byExpression->SetName(QStringLiteral("ByExpression"));
    byExpression->SetBounds(30, 0, 20, 20);
    byExpression->Expression = QStringLiteral("1 > 2");
    auto* picture = new TfrxPictureView(data);
    picture->SetName(QStringLiteral("Photo"));
    picture->SetBounds(60, 0, 40, 40);
    picture->FileLink = QStringLiteral("[PhotoFile]");
    auto* shape = new TfrxShapeView(data);
    shape->SetName(QStringLiteral("Box"));
    shape->SetBounds(110, 10, 40, 20);
    shape->Color = clBlue;
    // Rows of the first group name the picture, those of the second a file that is not there.
    r.report.OnGetValue = [&](const QString& name, Variant& value) {
        if (name == QLatin1String("PhotoFile"))
            value = Variant(rows.set.RecNo() < 2 ? red : dir.filePath("missing.png"));
    };

    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    ASSERT_EQ(r.pageCount(), 1);
    TfrxReportPage* page = r.report.PreviewPages()->Page(0);
    const auto checks = viewsOn<TfrxCheckBoxView>(page, QStringLiteral("ByField"));
    const auto never = viewsOn<TfrxCheckBoxView>(page, QStringLiteral("ByExpression"));
    const auto photos = viewsOn<TfrxPictureView>(page, QStringLiteral("Photo"));
    ASSERT_EQ(checks.size(), 4u);
    ASSERT_EQ(never.size(), 4u);
    ASSERT_EQ(photos.size(), 4u);
    // A field value of zero reads as false and one as true.
    const bool checked[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(checks[i]->Checked, checked[i]) << "the field's value as a Boolean";
        EXPECT_FALSE(never[i]->Checked) << "a false expression clears the mark";
        EXPECT_EQ(photos[i]->Picture().IsEmpty(), i >= 2) << "a missing file clears the picture";
    }

    // Drawn at scales 1 and 2, the first row's picture fills its view (red in
    // the middle) and each row's shape its own place (blue in the middle).
    const double margin = 10 * fr01cm;
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QImage drawn(int(800 * scale), int(1200 * scale), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            PainterCanvas canvas(painter, 96, 96);
            r.report.PreviewPages()->DrawPage(0, canvas, scale, scale, 0, 0);
        }
        // Probe coordinates are given in report pixels at scale 1 and multiplied by the scale, so
        // one set of points serves both drawings.
        const auto at = [&](double x, double y) { return drawn.pixelColor(int(x * scale), int(y * scale)); };
        const double firstTop = margin + photos[0]->Parent()->Top();
        // The picture spans x 60 to 100 and y 0 to 40 inside its band, so (80, 20) past the margin
        // is its centre.
        EXPECT_EQ(at(margin + 80, firstTop + 20), QColor(Qt::red));
        for (int i = 0; i < 4; ++i) {
            const double top = margin + photos[i]->Parent()->Top();
            // The shape covers x 110 to 150 and y 10 to 30, so y 20 is inside it, while y 38 lies
            // below it but still within the 40-high band and must stay white.
            EXPECT_EQ(at(margin + 130, top + 20), QColor(Qt::blue)) << "row " << i;
            EXPECT_EQ(at(margin + 130, top + 38), QColor(Qt::white)) << "below the shape, row " << i;
        }
    }
}

} // namespace
