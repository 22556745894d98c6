#include "export/pdf/pdf_font.h"

#include "core/exception.h"
#include "platform/bidi_order.h"
#include "platform/font_service.h"

#include <QFile>
#include <QHash>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace {

// Big-endian fields of a font table; a table shorter than the field reads 0.
struct Table {
    hb_blob_t* blob = nullptr;
    const uchar* data = nullptr;
    unsigned length = 0;

    Table(hb_face_t* face, hb_tag_t tag) : blob(hb_face_reference_table(face, tag))
    {
        data = reinterpret_cast<const uchar*>(hb_blob_get_data(blob, &length));
    }
    ~Table() { hb_blob_destroy(blob); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool has(unsigned offset, unsigned size) const { return data && offset + size <= length; }
    int u16(unsigned offset) const { return has(offset, 2) ? (data[offset] << 8) | data[offset + 1] : 0; }
    int s16(unsigned offset) const { return qint16(quint16(u16(offset))); }
    qint32 s32(unsigned offset) const { return qint32((quint32(u16(offset)) << 16) | quint32(u16(offset + 2))); }
};

QByteArray hexByte(int value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
}

} // namespace

TfrxPDFFont::TfrxPDFFont(const QString& name, TFontStyles style, int charset)
    : name_(name), style_(style), onlyPlain_(HasOnlyPlainFaces(name))
{
    if (onlyPlain_)
        style_ = 0;
    face_ = &FontService::Instance().Face(name, style_, charset);
    substituted_ = face_->FamilyName().compare(name, Qt::CaseInsensitive) != 0;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(face_->FilePath()).constData());
    if (!blob)
        throw Exception(QStringLiteral("Cannot read the font file \"%1\"").arg(face_->FilePath()));
    hbFace_ = hb_face_create(blob, unsigned(face_->FaceIndex()));
    hb_blob_destroy(blob);
    unitsPerEm_ = int(hb_face_get_upem(hbFace_));
    if (unitsPerEm_ <= 0)
        unitsPerEm_ = 1000;
    hbFont_ = hb_font_create(hbFace_);
    hb_font_set_scale(hbFont_, 1000, 1000);
    loadMetrics();
}

TfrxPDFFont::~TfrxPDFFont()
{
    for (const auto& entry : substitutable_)
        hb_set_destroy(entry.second);
    hb_buffer_destroy(buffer_);
    hb_font_destroy(hbFont_);
    hb_face_destroy(hbFace_);
}

bool TfrxPDFFont::SyntheticBold(TFontStyles asked) const
{
    return face_->SyntheticBold() || (onlyPlain_ && (asked & fsBold));
}

bool TfrxPDFFont::SyntheticItalic(TFontStyles asked) const
{
    return face_->SyntheticItalic() || (onlyPlain_ && (asked & fsItalic));
}

bool TfrxPDFFont::HasOnlyPlainFaces(const QString& name)
{
    // The question marks are part of the names: they stand for the letters
    // that the ANSI code page lacks.
    static const char* const names[] = {"MS ????", "MS P????", "MS ??", "MS P??", "MS UI Gothic"};
    // Asked for every text drawn: most names are told apart by their length
    // and first letters before any comparison of the whole.
    if (name.size() < 5 || name.size() > 12 || (name[0] != u'M' && name[0] != u'm'))
        return false;
    for (const char* plain : names) {
        if (name.compare(QLatin1String(plain), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TfrxPDFFont::loadMetrics()
{
    auto scaled = [this](double units) { return int(std::lround(units * 1000.0 / unitsPerEm_)); };
    const Table head(hbFace_, HB_TAG('h', 'e', 'a', 'd'));
    if (head.has(36, 8)) {
        metrics_.BoxLeft = scaled(head.s16(36));
        metrics_.BoxBottom = scaled(head.s16(38));
        metrics_.BoxRight = scaled(head.s16(40));
        metrics_.BoxTop = scaled(head.s16(42));
    }
    const Table hhea(hbFace_, HB_TAG('h', 'h', 'e', 'a'));
    if (hhea.has(4, 8)) {
        metrics_.Ascent = scaled(hhea.s16(4));
        metrics_.Descent = scaled(hhea.s16(6));
        metrics_.MaxWidth = scaled(hhea.u16(10));
    }
    const Table os2(hbFace_, HB_TAG('O', 'S', '/', '2'));
    if (os2.has(0, 78)) {
        metrics_.AvgWidth = scaled(os2.s16(2));
        metrics_.Weight = os2.u16(4);
        const int winAscent = os2.u16(74);
        const int winDescent = os2.u16(76);
        metrics_.Ascent = scaled(winAscent);
        metrics_.Descent = -scaled(winDescent);
        metrics_.Leading = std::max(0, scaled(winAscent + winDescent - unitsPerEm_));
        metrics_.CapHeight = os2.u16(0) >= 2 && os2.has(88, 2) ? scaled(os2.s16(88)) : metrics_.Ascent;
    }
    const Table post(hbFace_, HB_TAG('p', 'o', 's', 't'));
    if (post.has(4, 4))
        metrics_.ItalicAngle = int(std::lround(post.s32(4) / 65536.0));
}

void TfrxPDFFont::use(quint32 glyph, int advance, const QString& text)
{
    if (glyph < seenGlyphs_.size() && seenGlyphs_[glyph])
        return;
    if (uses_.count(glyph))
        return;
    uses_[glyph] = {advance, text};
    usedGlyphs_.push_back(glyph);
    if (glyph < 0x10000) {
        if (glyph >= seenGlyphs_.size())
            seenGlyphs_.resize(0x10000, 0);
        seenGlyphs_[glyph] = 1;
    }
}

int TfrxPDFFont::AdvanceOf(quint32 glyph) const
{
    const auto found = uses_.find(glyph);
    return found == uses_.end() ? 0 : found->second.Advance;
}

QString TfrxPDFFont::TextOf(quint32 glyph) const
{
    const auto found = uses_.find(glyph);
    return found == uses_.end() ? QString() : found->second.Text;
}

const std::vector<TfrxPDFFont::Glyph>& TfrxPDFFont::Shape(const QString& text, bool rtl)
{
    // Texts the character map answers are cheaper to read again than to
    // look up.
    if (!rtl) {
        direct_.clear();
        if (shapeDirectly(text, direct_))
            return direct_;
    }
    // A table repeats many of its other texts as well: the glyphs of a
    // shaped text are kept in a slot chosen by its hash, which the next text
    // of that hash takes over. Every glyph of a kept text is already in the
    // used list.
    if (shaped_.empty())
        shaped_.resize(ShapedSlots);
    Shaped& slot = shaped_[(qHash(text) ^ (rtl ? 1u : 0u)) % ShapedSlots];
    if (slot.Valid && slot.RightToLeft == rtl && slot.Text == text)
        return slot.Glyphs;
    slot.Valid = false;
    slot.Text = text;
    slot.RightToLeft = rtl;
    std::vector<Glyph>& result = slot.Glyphs;
    result.clear();
    if (text.isEmpty()) {
        slot.Valid = true;
        return result;
    }
    if (!buffer_)
        buffer_ = hb_buffer_create();
    hb_buffer_t* buffer = buffer_;
    for (const BidiRun& run : VisualRuns(text, rtl)) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()),
                            unsigned(run.Start), run.Length);
        hb_buffer_set_direction(buffer, run.RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(hbFont_, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // A cluster stands for the characters up to the next cluster of the
        // run: a ligature maps to all the characters it joins.
        // Sorted vectors rather than node sets: every text of a long report
        // passes here, and most hold a handful of clusters.
        std::vector<int> starts(count);
        for (unsigned i = 0; i < count; ++i)
            starts[i] = int(infos[i].cluster);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        std::vector<char> seen(starts.size(), 0);
        result.reserve(result.size() + count);
        for (unsigned i = 0; i < count; ++i) {
            const int cluster = int(infos[i].cluster);
            const quint32 id = infos[i].codepoint;
            // The glyph's own width, not the kerned advance of this
            // occurrence: a reader moves on by the width the file lists for
            // the glyph, so the writer must count with that width too and
            // place every glyph it means to put elsewhere explicitly.
            const int advance = hb_font_get_glyph_h_advance(hbFont_, id);
            result.push_back({id, cluster, advance, int(positions[i].x_advance)});
            const auto at = std::lower_bound(starts.begin(), starts.end(), cluster);
            char& first = seen[size_t(at - starts.begin())];
            // Further glyphs of one cluster (marks) carry no text of their own.
            if (first) {
                use(id, advance, QString());
                continue;
            }
            first = 1;
            // A glyph met before keeps what it was entered with.
            if (id < seenGlyphs_.size() && seenGlyphs_[id])
                continue;
            const auto next = at + 1;
            const int end = next == starts.end() ? run.Start + run.Length : *next;
            use(id, advance, text.mid(cluster, end - cluster));
        }
    }
    slot.Valid = true;
    return result;
}

const hb_set_t* TfrxPDFFont::substitutableGlyphs(quint32 script)
{
    hb_set_t*& glyphs = substitutable_[script];
    if (glyphs)
        return glyphs;
    glyphs = hb_set_create();
    hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
    properties.direction = HB_DIRECTION_LTR;
    properties.script = hb_script_t(script);
    properties.language = hb_language_get_default();
    hb_shape_plan_t* plan = hb_shape_plan_create_cached(hbFace_, &properties, nullptr, 0, nullptr);
    hb_set_t* lookups = hb_set_create();
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, lookups);
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);)
        hb_ot_layout_lookup_collect_glyphs(hbFace_, HB_OT_TAG_GSUB, lookup, nullptr, glyphs, nullptr, nullptr);
    hb_set_destroy(lookups);
    hb_shape_plan_destroy(plan);
    return glyphs;
}

namespace {

// The scripts a text may be written in and still be taken from the
// character map; "none" is a text of digits and punctuation only.
constexpr hb_script_t DirectScripts[] = {HB_SCRIPT_INVALID, HB_SCRIPT_LATIN, HB_SCRIPT_CYRILLIC, HB_SCRIPT_GREEK};

// Index into DirectScripts of the script a character sets (0 when it sets
// none), or -1 when a text holding it must be shaped.
int directScriptOf(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x2000 && c < 0x2070) ||
        (c >= 0xD800 && c < 0xE000) || c >= 0xFB00)
        return -1;
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    switch (hb_unicode_general_category(unicode, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        return -1;
    default:
        break;
    }
    const hb_script_t own = hb_unicode_script(unicode, c);
    if (own == HB_SCRIPT_COMMON)
        return 0;
    for (int i = 1; i < 4; ++i)
        if (own == DirectScripts[i])
            return i;
    return -1; // another script, maybe written right to left
}

} // namespace

const TfrxPDFFont::DirectChar& TfrxPDFFont::directChar(char16_t c)
{
    if (directChars_.empty())
        directChars_.resize(DirectChars);
    DirectChar& d = directChars_[c];
    if (d.Known)
        return d;
    d.Known = true;
    d.Script = qint8(directScriptOf(c));
    hb_codepoint_t glyph = 0;
    if (d.Script < 0 || !hb_font_get_nominal_glyph(hbFont_, c, &glyph) || glyph == 0) {
        d.Script = -1;
        return d;
    }
    d.Glyph = glyph;
    d.Advance = hb_font_get_glyph_h_advance(hbFont_, glyph);
    for (int i = 0; i < 4; ++i)
        if (hb_set_has(substitutableGlyphs(quint32(DirectScripts[i])), glyph))
            d.SubstitutedIn |= quint8(1u << i);
    return d;
}

// Most texts of a report are left-to-right words whose characters all have
// glyphs that no substitution of the font touches (no ligature, no
// contextual form): shaping them gives each character its own glyph, so the
// character map answers without a shaping pass. Anything else (marks,
// joiners and other invisible characters, controls, surrogates, characters
// the font lacks, scripts other than Latin, Cyrillic and Greek) is left to
// the shaper. What the test finds for each common character is kept.
bool TfrxPDFFont::shapeDirectly(const QString& text, std::vector<Glyph>& result)
{
    // The shaper takes the script of the first character that has one.
    int script = 0;
    directGlyphs_.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < DirectChars) {
            const DirectChar& d = directChar(c);
            if (d.Script < 0)
                return false;
            if (script == 0)
                script = d.Script;
            directGlyphs_[size_t(i)] = d.Glyph;
            continue;
        }
        const int own = directScriptOf(c);
        hb_codepoint_t glyph = 0;
        if (own < 0 || !hb_font_get_nominal_glyph(hbFont_, c, &glyph) || glyph == 0)
            return false;
        if (script == 0)
            script = own;
        directGlyphs_[size_t(i)] = glyph;
    }
    const hb_set_t* substitutable = substitutableGlyphs(quint32(DirectScripts[script]));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < DirectChars ? (directChars_[c].SubstitutedIn >> script) & 1
                            : hb_set_has(substitutable, directGlyphs_[size_t(i)]))
            return false;
    }
    result.reserve(directGlyphs_.size());
    for (size_t i = 0; i < directGlyphs_.size(); ++i) {
        const quint32 id = directGlyphs_[i];
        const char16_t c = text[qsizetype(i)].unicode();
        const int advance = c < DirectChars ? directChars_[c].Advance : hb_font_get_glyph_h_advance(hbFont_, id);
        result.push_back({id, int(i), advance, advance});
        if (id >= seenGlyphs_.size() || !seenGlyphs_[id])
            use(id, advance, text.mid(qsizetype(i), 1));
    }
    return true;
}

QByteArray TfrxPDFFont::PdfName(const QByteArray& subsetTag) const
{
    const QString family = substituted_ ? face_->FamilyName() : name_;
    QByteArray result = subsetTag.isEmpty() ? QByteArray() : subsetTag + '+';
    for (char c : family.toUtf8()) {
        const uchar u = uchar(c);
        if (u < 33 || u > 126 || QByteArray("()%<>[]{}/#").contains(c))
            result += '#' + hexByte(u);
        else
            result += c;
    }
    if (style_ & (fsBold | fsItalic)) {
        result += ',';
        if (style_ & fsBold)
            result += "Bold";
        if (style_ & fsItalic)
            result += "Italic";
    }
    return result;
}

namespace {

constexpr hb_tag_t CffTable = HB_TAG('C', 'F', 'F', ' ');

QByteArray tableBytes(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    return bytes;
}

} // namespace

bool TfrxPDFFont::HasCffOutlines() const
{
    hb_blob_t* blob = hb_face_reference_table(hbFace_, CffTable);
    const bool cff = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return cff;
}

QByteArray TfrxPDFFont::FontFile(bool& subset) const
{
    subset = false;
    const bool cff = HasCffOutlines();
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* glyphs = hb_subset_input_glyph_set(input);
        hb_set_add(glyphs, 0);
        for (quint32 glyph : usedGlyphs_)
            hb_set_add(glyphs, glyph);
        // Text refers to glyphs by their numbers in the whole face.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        hb_face_t* cut = hb_subset_or_fail(hbFace_, input);
        hb_subset_input_destroy(input);
        if (cut && cff) {
            // Glyphs keep their numbers in the cut program too: the text's
            // glyph numbers are the font's CIDs.
            QByteArray program = tableBytes(cut, CffTable);
            hb_face_destroy(cut);
            if (!program.isEmpty()) {
                subset = true;
                return program;
            }
        } else if (cut) {
            hb_blob_t* blob = hb_face_reference_blob(cut);
            unsigned length = 0;
            const char* data = hb_blob_get_data(blob, &length);
            QByteArray bytes(data, qsizetype(length));
            hb_blob_destroy(blob);
            hb_face_destroy(cut);
            if (!bytes.isEmpty()) {
                subset = true;
                return bytes;
            }
        }
    }
    if (cff) {
        const QByteArray program = tableBytes(hbFace_, CffTable);
        if (program.isEmpty())
            throw Exception(QStringLiteral("Cannot read the font file \"%1\"").arg(face_->FilePath()));
        return program;
    }
    // The whole face, rebuilt from its tables so that a face inside a
    // collection becomes a file of its own.
    hb_face_t* builder = hb_face_builder_create();
    unsigned tagCount = hb_face_get_table_tags(hbFace_, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(tagCount);
    hb_face_get_table_tags(hbFace_, 0, &tagCount, tags.data());
    for (unsigned i = 0; i < tagCount; ++i) {
        hb_blob_t* table = hb_face_reference_table(hbFace_, tags[i]);
        hb_face_builder_add_table(builder, tags[i], table);
        hb_blob_destroy(table);
    }
    hb_blob_t* blob = hb_face_reference_blob(builder);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(builder);
    if (bytes.isEmpty())
        throw Exception(QStringLiteral("Cannot read the font file \"%1\"").arg(face_->FilePath()));
    return bytes;
}
