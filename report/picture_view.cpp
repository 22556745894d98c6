/*
 * Shows a TPicture inside a report view and loads it from a file link, a blob field or a stream.
 * The constructor hooks the picture's OnChange to PictureWasChanged, so every load or clear
 * re-applies AutoSize and sets PictureChanged. GetData picks the source for each printing, Draw
 * works out the target rectangle from Stretched, KeepAspectRatio, Center and the scale factors,
 * and DrawPictureInto keys out the transparent colour and scales. Diff and the class info decide
 * what is written for the view.
 */
#include "report/picture_view.h"

#include "core/rounding.h"
#include "platform/canvas.h"
#include "report/data_set.h"
#include "report/report.h"
#include "report/serializer/diff.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Data beyond this is refused before it is read: no picture the size
// limits allow needs more, and a blob field can hold anything.
constexpr qint64 kMaxPictureBytes = 256LL * 1024 * 1024;

// TColor keeps red in the low byte and blue in byte 2: 0x0000FF becomes qRgb(255, 0, 0).
QRgb toRgb(TColor color)
{
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace

TfrxPictureView::TfrxPictureView(TfrxComponent* owner) : TfrxView(owner)
{
    SetFullDiff(false);
    // Opaque by default, as SetTransparent(false) leaves it.
    Color = clWhite;
    // Every load or clear of the picture passes through PictureWasChanged.
    picture_.OnChange = [this] { PictureWasChanged(); };
}

void TfrxPictureView::SetAutoSize(bool value)
{
    // The flag is kept even with an empty picture, so the size is taken at the next load through
    // PictureWasChanged.
    autoSize_ = value;
    if (autoSize_ && !picture_.IsEmpty()) {
        SetWidth(picture_.Width());
        SetHeight(picture_.Height());
    }
}

void TfrxPictureView::SetTransparent(bool value)
{
    transparent_ = value;
    // Color is the fill: clNone when transparent, white otherwise.
    Color = value ? clNone : clWhite;
}

void TfrxPictureView::PictureWasChanged()
{
    // Re-applying the current AutoSize resizes the view to the new picture.
    SetAutoSize(autoSize_);
    PictureChanged = true;
}

// Reads from the position (after seeking to 0 when fromStart) to the end, refuses anything over
// kMaxPictureBytes before reading, drops an optional 8-byte header and recognises the format
// before decoding.
uint32_t TfrxPictureView::LoadPictureFromStream(QIODevice& stream, bool fromStart)
{
    if (fromStart && !stream.seek(0)) {
        picture_.Clear();
        return E_INVALIDARG;
    }
    const qint64 available = stream.size() - stream.pos();
    // Nothing left to read returns E_INVALIDARG and leaves the picture as it was.
    if (available <= 0)
        return E_INVALIDARG;
    if (available > kMaxPictureBytes) {
        picture_.Clear();
        return E_INVALIDARG;
    }
    QByteArray data = stream.read(available);
    // Some writers put an 8-byte header before the picture: the words 1 and
    // 256 and the length of what follows. The header is skipped only when the
    // length fits exactly, so pictures that happen to start alike are kept whole.
    qsizetype start = 0;
    if (data.size() >= 8) {
        const auto u = [&data](int i) { return uint32_t(uint8_t(data[i])); };
        const uint32_t w1 = u(0) | u(1) << 8, w2 = u(2) | u(3) << 8;
        const uint32_t length = u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24;
        // For example, 1000 picture bytes behind the header give 01 00 00 01 E8 03 00 00 and a
        // data size of 1008.
        if (w1 == 1 && w2 == 256 && length == uint32_t(data.size() - 8))
            start = 8;
    }
    // Unknown data is refused here without an exception; LastError then keeps its earlier text.
    if (RecognisePicture(data, start) == PictureFormat::None) {
        picture_.Clear();
        return E_INVALIDARG;
    }
    try {
        picture_.LoadFromData(start ? data.mid(start) : data);
    } catch (const EPictureError&) {
        return E_INVALIDARG;
    }
    return 0;
}

void TfrxPictureView::LoadFromFile(const QString& fileName)
{
    picture_.LoadFromFile(fileName);
}

// Uses FileLink exactly as written; an empty link leaves the picture as it is.
void TfrxPictureView::LoadFileLink()
{
    if (FileLink.isEmpty())
        return;
    if (QFileInfo::exists(FileLink))
        LoadFromFile(FileLink);
    else
        picture_.Clear();
}

void TfrxPictureView::GetData()
{
    TfrxView::GetData();
    if (!FileLink.isEmpty()) {
        QString fileName = FileLink;
        // Expanded into a copy, so FileLink keeps its brackets for the next printing.
        ExpandBrackets(fileName);
        if (QFileInfo::exists(fileName))
            LoadFromFile(fileName);
        else
            picture_.Clear();
        // A set FileLink wins: the data field is then not read at all.
        return;
    }
    // Only a TfrxDataSet whose named field is a blob is read; otherwise the picture keeps what it
    // had.
    auto* dataSet = dynamic_cast<TfrxDataSet*>(DataSetBinding().DataSet());
    if (dataSet && !DataField.isEmpty() && dataSet->IsBlobField(DataField)) {
        QByteArray bytes = dataSet->BlobBytes(DataField);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // An empty field is no picture; anything else that is not one is
        // told, not left out in silence.
        if (LoadPictureFromStream(buffer, true) != 0 && !bytes.isEmpty())
            if (TfrxReport* report = Report())
                report->Errors.Add(QStringLiteral("%1: the picture in field %2 cannot be read").arg(Name(), DataField));
    }
}

// Stretched pictures fill the view, or with KeepAspectRatio the largest rectangle of the picture's
// proportion, anchored top-left unless centred; unstretched ones are sized by ScaleX and ScaleY
// and clipped to the view.
void TfrxPictureView::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    SetupDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    if (!picture_.IsEmpty()) {
        TRect r{X0, Y0, X1, Y1};
        const int pw = picture_.Width();
        const int ph = picture_.Height();
        if (Stretched) {
            if (KeepAspectRatio) {
                const double kx = double(DX) / pw;
                const double ky = double(DY) / ph;
                // The smaller factor wins: a 200 x 100 picture in a 100 x 100 view gives kx 0.5
                // and ky 1, so the height becomes 50 and the width stays 100.
                if (ky > kx)
                    r.Bottom = r.Top + RoundHalfEvenToInt(ph * kx);
                else
                    r.Right = r.Left + RoundHalfEvenToInt(pw * ky);
                if (Center) {
                    // Half the spare room goes to each side, truncated by integer division: 25 in
                    // the example above.
                    const int shiftX = (DX - r.Width()) / 2;
                    const int shiftY = (DY - r.Height()) / 2;
                    r = {r.Left + shiftX, r.Top + shiftY, r.Right + shiftX, r.Bottom + shiftY};
                }
            }
            DrawPictureInto(r);
        } else {
            // Clipped to the view's rectangle, so an unstretched picture larger than the view is
            // cut at its edges.
            const ClipTo clip(canvas, {X0, Y0, X1, Y1});
            const int w = RoundHalfEvenToInt(ScaleX * pw);
            const int h = RoundHalfEvenToInt(ScaleY * ph);
            if (Center) {
                // A picture larger than the view gives a negative shift and overhangs equally on
                // both sides.
                r.Left += (DX - w) / 2;
                r.Top += (DY - h) / 2;
            }
            r.Right = r.Left + w;
            r.Bottom = r.Top + h;
            DrawPictureInto(r);
        }
    }
    DrawFrame();
}

// Works on a copy of the image, so keying and scaling never change the stored picture.
void TfrxPictureView::DrawPictureInto(const TRect& rect)
{
    // An empty or inverted target draws nothing.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    QImage image = picture_.Image();
    if (transparent_) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        // Only RGB is compared, with alpha masked off; matching pixels become 0, fully
        // transparent.
        const QRgb key = toRgb(TransparentColor) & 0xFFFFFF;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
    }
    // The canvas smooths whatever it scales; scaling here first decides
    // between smooth and plain pixel repetition. A target too large to hold
    // is left to the canvas.
    const qint64 area = qint64(rect.Width()) * rect.Height();
    if (area <= kMaxPicturePixels && (rect.Width() != image.width() || rect.Height() != image.height())) {
        // Smooth scaling for high-quality views and whenever printing; otherwise pixels are simply
        // repeated.
        const bool smooth = HightQuality || IsPrinting || DrawCanvas->IsPrinter();
        image = image.scaled(rect.Width(), rect.Height(), Qt::IgnoreAspectRatio,
                             smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    DrawCanvas->DrawPicture(rect, image);
}

// Without a reference, a fresh default view from the class factory serves as one and frozen is
// dropped; pristine keeps it alive until the end.
QByteArray TfrxPictureView::Diff(const TfrxComponent* reference, TfrxDiffReference* frozen)
{
    std::unique_ptr<Persistent> pristine;
    if (!reference) {
        frozen = nullptr;
        pristine.reset(classInfo().factory()(nullptr));
        reference = dynamic_cast<const TfrxComponent*>(pristine.get());
    }
    TfrxDiffWriter writer(frozen);
    WriteBaseDiff(writer, *this, *reference);
    WriteClassDiff(writer, *this, *reference);
    // Written whatever its value; the class info marks the ImageIndex property as not stored.
    writer.Always("ImageIndex", QByteArray::number(ImageIndex));
    // Written at their defaults too when the template departs from them: a
    // view whose script cleared its transparency would otherwise be rebuilt
    // transparent again from its template.
    const auto* base = ClassCast<const TfrxPictureView>(reference);
    // This on writes 1; reference on and this off writes 0; both off write nothing.
    if (transparent_ || (base && base->Transparent()))
        writer.Always("Transparent", transparent_ ? "1" : "0");
    if (TransparentColor != clWhite || (base && base->TransparentColor != clWhite))
        writer.Always("TransparentColor", QByteArray::number(qint64(TransparentColor)));
    return writer.Result();
}

// Built once: properties from TfrxView are registered through a TfrxView builder, this class's own
// through one on the class, with the defaults that decide what is written.
const ClassInfo& TfrxPictureView::staticClassInfo()
{
    using T = TfrxPictureView;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxPictureView"), &TfrxView::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxPictureView(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<TfrxView> v(i);
        PropertyBuilder<T> b(i);
        v.integer("Cursor", &TfrxView::Cursor, &TfrxView::Cursor, 0);
        b.boolean("AutoSize", &T::AutoSize, &T::SetAutoSize, false);
        b.boolean("Center", &T::Center, &T::Center, false);
        v.text("DataField", &TfrxView::DataField, &TfrxView::DataField);
        AddDataSetProperties(i, [](const Persistent& o) -> TfrxDataSetBinding& {
            return const_cast<T&>(static_cast<const T&>(o)).DataSetBinding();
        });
        v.object("Frame", TfrxFrame::staticClassInfo(), [](const TfrxView& view) { return &view.Frame(); });
        b.text("FileLink", &T::FileLink, &T::FileLink);
        // Never written as a property; Diff writes it itself.
        b.integer("ImageIndex", &T::ImageIndex, &T::ImageIndex).stored = [](const Persistent&) { return false; };
        b.boolean("KeepAspectRatio", &T::KeepAspectRatio, &T::KeepAspectRatio, true);
        // Written only while IsPictureStored is set.
        b.object("Picture", TPicture::staticClassInfo(), [](const T& view) { return &view.Picture(); }).stored =
            [](const Persistent& o) { return static_cast<const T&>(o).IsPictureStored; };
        b.boolean("Stretched", &T::Stretched, &T::Stretched, true);
        v.text("TagStr", &TfrxView::TagStr, &TfrxView::TagStr);
        v.text("URL", &TfrxView::URL, &TfrxView::URL);
        b.boolean("HightQuality", &T::HightQuality, &T::HightQuality);
        b.boolean("Transparent", &T::Transparent, &T::SetTransparent);
        b.color("TransparentColor", &T::TransparentColor, &T::TransparentColor);
        return i;
    }();
    return info;
}
