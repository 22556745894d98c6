#include "script/edit_mask.h"

#include <vector>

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
    const MaskFields fields = splitFields(editMask);
    const QString& mask = fields.picture;

    // The picture as a list of positions: literals with their text, and
    // character positions with the case mode in force there.
    struct Slot {
        bool literal;
        QChar c;
        CaseMode mode;
    };
    std::vector<Slot> positions;
    CaseMode mode = CaseMode::None;
    bool rightAligned = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                positions.push_back({true, mask.at(++i), mode});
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
            rightAligned = true;
        } else if (c == QLatin1Char(':')) {
            positions.push_back({true, settings.TimeSeparator, mode});
        } else if (c == QLatin1Char('/')) {
            positions.push_back({true, settings.DateSeparator, mode});
        } else if (c == QLatin1Char('_')) {
            positions.push_back({true, QLatin1Char(' '), mode});
        } else {
            positions.push_back({!isMaskPosition(c), c, mode});
        }
    }

    // Positions the value does not reach show as spaces, whatever blank the
    // mask names for editing: the result is a display text, not an edit
    // buffer. A right-aligned mask ('!') fills from the end, so the blanks
    // come first.
    const qsizetype n = qsizetype(positions.size());
    QString out(n, QLatin1Char(' '));
    qsizetype in = rightAligned ? value.size() - 1 : 0;
    const int step = rightAligned ? -1 : 1;
    const auto hasInput = [&] { return in >= 0 && in < value.size(); };
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype at = rightAligned ? n - 1 - k : k;
        const Slot& slot = positions[size_t(at)];
        if (slot.literal) {
            out[at] = slot.c;
            if (fields.saveLiterals && hasInput() && value.at(in) == slot.c)
                in += step;
        } else if (hasInput()) {
            out[at] = applyCase(value.at(in), slot.mode);
            in += step;
        }
    }
    return out;
}
