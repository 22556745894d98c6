#include "script/edit_mask.h"

namespace {

enum class CaseMode { None, Upper, Lower };

bool isMaskPosition(QChar c)
{
    switch (c.unicode()) {
    case u'L': case u'l': case u'A': case u'a': case u'C': case u'c': case u'0': case u'9': case u'#':
        return true;
    default:
        return false;
    }
}

QChar applyCase(QChar c, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper: return c.toUpper();
    case CaseMode::Lower: return c.toLower();
    default: return c;
    }
}

// Picture, save-literals flag and blank from "picture;save;blank"; the
// fields are the last two ';' parts, so a picture may hold an escaped ';'.
struct MaskFields {
    QString picture;
    bool saveLiterals = true;
};

MaskFields splitFields(const QString& editMask)
{
    MaskFields f;
    f.picture = editMask;
    QStringList tail;
    for (int field = 0; field < 2; ++field) {
        const qsizetype at = f.picture.lastIndexOf(QLatin1Char(';'));
        if (at < 0 || (at > 0 && f.picture.at(at - 1) == QLatin1Char('\\')))
            break;
        tail.prepend(f.picture.mid(at + 1));
        f.picture.truncate(at);
    }
    // With one field after the picture it is the save flag; with two, the first one is.
    if (!tail.isEmpty())
        f.saveLiterals = !tail.front().startsWith(QLatin1Char('0'));
    return f;
}

} // namespace

QString FormatMaskText(const QString& editMask, const QString& value, const FormatSettings& settings)
{
    // Positions the value does not reach show as spaces, whatever blank the
    // mask names for editing: the result is a display text, not an edit buffer.
    const QChar blank = QLatin1Char(' ');
    const MaskFields fields = splitFields(editMask);
    const QString& mask = fields.picture;
    QString out;
    qsizetype in = 0;
    CaseMode mode = CaseMode::None;
    const auto literal = [&](QChar c) {
        out += c;
        if (fields.saveLiterals && in < value.size() && value.at(in) == c)
            ++in;
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                literal(mask.at(++i));
        } else if (c == QLatin1Char('<')) {
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                mode = CaseMode::None;
                ++i;
            } else {
                mode = CaseMode::Lower;
            }
        } else if (c == QLatin1Char('>')) {
            mode = CaseMode::Upper;
        } else if (c == QLatin1Char('!')) {
            // Right-aligned entry matters only while editing.
        } else if (c == QLatin1Char(':')) {
            literal(settings.TimeSeparator);
        } else if (c == QLatin1Char('/')) {
            literal(settings.DateSeparator);
        } else if (c == QLatin1Char('_')) {
            literal(QLatin1Char(' '));
        } else if (isMaskPosition(c)) {
            out += in < value.size() ? applyCase(value.at(in++), mode) : blank;
        } else {
            literal(c);
        }
    }
    return out;
}
