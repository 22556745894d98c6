/*
 * Cleans and shortens the names callers want for worksheets, and keeps each name handed out,
 * folded to lower case, so that later names differ from it in more than letter case.
 */
#include "export/matrix/sheet_names.h"

namespace {

// Each forbidden character and each control character below 32 becomes "_"; apostrophes are then
// stripped from both ends before blanks are trimmed.
QString cleaned(const QString& wanted)
{
    QString name;
    name.reserve(wanted.size());
    for (QChar c : wanted) {
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 32)
            name += QLatin1Char('_');
        else
            name += c;
    }
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.trimmed();
}

// Cut to `length` UTF-16 units without splitting a surrogate pair.
QString cut(const QString& name, int length)
{
    if (name.size() <= length)
        return name;
    if (length > 0 && name[length - 1].isHighSurrogate())
        --length;
    return name.left(length).trimmed();
}

} // namespace

QString SheetNames::Take(const QString& wanted, const QString& fallback)
{
    QString base = cut(cleaned(wanted), MaxLength);
    if (base.isEmpty())
        base = cut(cleaned(fallback), MaxLength);
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    QString name = base;
    // Example: a 31-unit base already taken gets " (2)", four units, so the base is cut to 27 and
    // the name stays at 31; if that is taken too, " (3)" is tried.
    for (int n = 2; taken_.contains(name.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = cut(base, MaxLength - int(suffix.size())) + suffix;
    }
    taken_.insert(name.toLower());
    return name;
}
