#include "platform/font_service.h"

#include "core/exception.h"
#include "core/font.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace {

// fontconfig's language tag for the script a character set stands for, so
// that a family missing on this machine falls back to a face that has the
// letters the text is written in.
const char* languageOf(int charset)
{
    switch (charset) {
    case RUSSIAN_CHARSET: return "ru";
    case GREEK_CHARSET: return "el";
    case TURKISH_CHARSET: return "tr";
    case HEBREW_CHARSET: return "he";
    case ARABIC_CHARSET: return "ar";
    case BALTIC_CHARSET: return "lt";
    case EASTEUROPE_CHARSET: return "pl";
    case THAI_CHARSET: return "th";
    case SHIFTJIS_CHARSET: return "ja";
    case HANGEUL_CHARSET: return "ko";
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    case VIETNAMESE_CHARSET: return "vi";
    default: return nullptr;
    }
}

struct Match {
    QString file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool match(const QString& family, int style, int charset, Match& result)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    const QByteArray name = family.toUtf8();
    if (!name.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (const char* lang = languageOf(charset))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &outcome);
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        result.file = QString::fromUtf8(reinterpret_cast<const char*>(file));
        FcPatternGetInteger(found, FC_INDEX, 0, &result.index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &result.weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &result.slant);
    }
    FcPatternDestroy(found);
    return ok;
}

using Key = std::tuple<QString, int, int>;

} // namespace

FontService& FontService::Instance()
{
    static FontService service;
    return service;
}

const FontFace& FontService::Face(const QString& family, int style, int charset)
{
    const int wanted = style & (fsBold | fsItalic);
    // Nearly every call asks for the face of the call before (a text object
    // after another in the same font); folding the name and searching the
    // map under the lock cost more than the rest of placing a short text.
    // Faces live as long as the process, so the pointer stays good.
    struct LastFace {
        QString family;
        int style = -1;
        int charset = 0;
        const FontFace* face = nullptr;
    };
    thread_local LastFace last;
    if (last.face && last.style == wanted && last.charset == charset && last.family == family)
        return *last.face;
    const FontFace& face = lookUp(family, wanted, charset);
    last = {family, wanted, charset, &face};
    return face;
}

const FontFace& FontService::lookUp(const QString& family, int wanted, int charset)
{
    // Guards the two maps of faces below and the fontconfig calls that fill
    // them; the faces handed out guard their own caches.
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<FontFace>> faces;
    static std::map<std::pair<QString, int>, std::shared_ptr<FontFace>> byFile;

    std::lock_guard lock(mutex);
    const Key key{family.toCaseFolded(), wanted, charset};
    if (auto found = faces.find(key); found != faces.end())
        return *found->second;

    static const bool ready = FcInit();
    Match m;
    if (!ready || !match(family, wanted, charset, m))
        throw Exception(QStringLiteral("No font is installed that could stand for \"%1\"").arg(family));
    const bool syntheticBold = (wanted & fsBold) && m.weight < FC_WEIGHT_DEMIBOLD;
    const bool syntheticItalic = (wanted & fsItalic) && m.slant == FC_SLANT_ROMAN;
    // Families that fall back to the same file share one opened face.
    auto& shared = byFile[{m.file + (syntheticBold ? "+b" : "") + (syntheticItalic ? "+i" : ""), m.index}];
    if (!shared)
        shared = std::make_shared<FontFace>(m.file, m.index, syntheticBold, syntheticItalic);
    faces.emplace(key, shared);
    return *shared;
}
