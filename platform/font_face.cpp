#include "platform/font_face.h"

#include "core/exception.h"
#include "core/rounding.h"

#include <QFile>
#include <QHash>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <climits>
#include <map>
#include <mutex>

namespace {

FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0)
            throw Exception(QStringLiteral("The font library could not be initialised"));
        return created;
    }();
    return lib;
}

} // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    // Advances and glyphs are looked up once per character: a report measures
    // the same few dozen characters thousands of times.
    mutable QHash<uint, std::pair<int, quint32>> advances;
    // Scaled advances of the characters below Common (Latin, Greek, Cyrillic
    // and their punctuation) at the sizes in use, Unknown until measured: a
    // layout measures every character of every line, at one or two sizes.
    static constexpr uint Common = 0x800;
    static constexpr int Unknown = INT_MIN;
    struct SizeTable {
        int ppem = 0;
        std::vector<int> advances;
    };
    mutable std::vector<SizeTable> sizes;
    mutable SizeTable* lastSize = nullptr;
    mutable std::map<int, QRawFont> rawFonts;
    // A face is shared by every thread of the process (the font service hands
    // out one per family and style): this lock guards the caches above and
    // the FreeType face, which FreeType lets only one thread use at a time.
    mutable std::mutex mutex;
    QByteArray fileBytes;
};

FontFace::FontFace(const QString& filePath, int index, bool syntheticBold, bool syntheticItalic)
    : impl_(std::make_unique<Impl>()), filePath_(filePath), index_(index),
      syntheticBold_(syntheticBold), syntheticItalic_(syntheticItalic)
{
    const QByteArray path = QFile::encodeName(filePath);
    if (FT_New_Face(library(), path.constData(), index, &impl_->face) != 0)
        throw Exception(QStringLiteral("The font file \"%1\" could not be read").arg(filePath));
    FT_Face face = impl_->face;
    family_ = QString::fromUtf8(face->family_name ? face->family_name : "");
    unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    ascent_ = face->ascender;
    descent_ = -face->descender;
    underlinePosition_ = face->underline_position;
    underlineThickness_ = face->underline_thickness > 0 ? face->underline_thickness : unitsPerEm_ / 20;
    strikeoutPosition_ = unitsPerEm_ * 26 / 100;
    strikeoutSize_ = underlineThickness_;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascent_ = os2->usWinAscent;
            descent_ = os2->usWinDescent;
        }
        if (os2->yStrikeoutSize > 0) {
            strikeoutPosition_ = os2->yStrikeoutPosition;
            strikeoutSize_ = os2->yStrikeoutSize;
        }
    }
}

FontFace::~FontFace()
{
    if (impl_ && impl_->face)
        FT_Done_Face(impl_->face);
}

int FontFace::designAdvance(uint codePoint, quint32* glyph) const
{
    auto found = impl_->advances.constFind(codePoint);
    if (found != impl_->advances.cend()) {
        *glyph = found->second;
        return found->first;
    }
    const FT_UInt index = FT_Get_Char_Index(impl_->face, codePoint);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(impl_->face, index, FT_LOAD_NO_SCALE, &advance) != 0)
        advance = 0;
    impl_->advances.insert(codePoint, {int(advance), quint32(index)});
    *glyph = index;
    return int(advance);
}

void FontFace::Glyphs(QStringView text, std::vector<quint32>& glyphs) const
{
    std::lock_guard lock(impl_->mutex);
    glyphs.assign(size_t(text.size()), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        uint codePoint = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
        designAdvance(codePoint, &glyphs[size_t(i)]);
        if (pair)
            ++i;
    }
}

void FontFace::Advances(QStringView text, int ppem, int* advances) const
{
    std::lock_guard lock(impl_->mutex);
    Impl::SizeTable* table = impl_->lastSize;
    if (!table || table->ppem != ppem) {
        table = nullptr;
        for (Impl::SizeTable& size : impl_->sizes)
            if (size.ppem == ppem)
                table = &size;
        if (!table) {
            // A report uses a handful of sizes per face; past sixteen the
            // oldest is dropped and measured afresh when it comes back.
            if (impl_->sizes.capacity() == 0)
                impl_->sizes.reserve(16);
            if (impl_->sizes.size() == impl_->sizes.capacity())
                impl_->sizes.erase(impl_->sizes.begin());
            table = &impl_->sizes.emplace_back(Impl::SizeTable{ppem, std::vector<int>(Impl::Common, Impl::Unknown)});
        }
        impl_->lastSize = table;
    }
    int* known = table->advances.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        uint codePoint = text[i].unicode();
        if (codePoint < Impl::Common) {
            int& advance = known[codePoint];
            if (advance == Impl::Unknown) {
                quint32 glyph = 0;
                advance = Scaled(designAdvance(codePoint, &glyph), ppem);
            }
            advances[i] = advance;
            continue;
        }
        const bool pair = QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
        quint32 glyph = 0;
        advances[i] = Scaled(designAdvance(codePoint, &glyph), ppem);
        if (pair)
            advances[++i] = 0;
    }
}

int FontFace::Scaled(int designUnits, int ppem) const
{
    // Halves to the even neighbour, whatever the floating-point rounding mode.
    return int(RoundHalfEvenValue(double(designUnits) * ppem / unitsPerEm_));
}

int FontFace::EmPixels(int height) const
{
    if (height <= 0)
        return -height;
    const int cell = ascent_ + descent_;
    return cell > 0 ? int(RoundHalfEvenValue(double(height) * unitsPerEm_ / cell)) : height;
}

const QRawFont& FontFace::RawFont(int ppem) const
{
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->rawFonts.find(ppem);
    if (found != impl_->rawFonts.end())
        return found->second;
    if (impl_->fileBytes.isEmpty()) {
        QFile file(filePath_);
        if (file.open(QIODevice::ReadOnly))
            impl_->fileBytes = file.readAll();
    }
    QRawFont raw(impl_->fileBytes, ppem, QFont::PreferNoHinting);
    return impl_->rawFonts.emplace(ppem, std::move(raw)).first->second;
}
