#include "export/image/png_writer.h"

#include "core/exception.h"
#include "core/rounding.h"

#include <QImageWriter>

void WritePng(QIODevice& out, const PictureArea& picture)
{
    const QRect& area = picture.Area;
    // An RGB area is handed over in place, as a view of the bitmap's rows; a
    // 1-bit area that starts inside a byte has to be copied.
    QImage view;
    if (!picture.Monochrome()) {
        view = QImage(picture.Bitmap.constScanLine(area.top()) + area.left() * 4, area.width(), area.height(),
                      picture.Bitmap.bytesPerLine(), QImage::Format_RGB32);
    } else if (area.left() % 8 == 0) {
        view = QImage(picture.Bitmap.constScanLine(area.top()) + area.left() / 8, area.width(), area.height(),
                      picture.Bitmap.bytesPerLine(), QImage::Format_Mono);
        view.setColorTable(picture.Bitmap.colorTable());
    } else {
        view = picture.Bitmap.copy(area);
    }
    const int dotsPerMetre = int(RoundHalfEven(picture.Dpi / 0.0254));
    view.setDotsPerMeterX(dotsPerMetre);
    view.setDotsPerMeterY(dotsPerMetre);
    QImageWriter writer(&out, "png");
    if (!writer.write(view))
        throw Exception(QStringLiteral("Cannot write the PNG picture: %1").arg(writer.errorString()));
}
