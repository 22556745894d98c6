/*
 * Parses a Pascal-style method header, such as "function F(var A, B: Integer = 0): String", into a
 * TfsMethodDeclaration, and turns default-value texts into Variants. Parse works left to right
 * through the text. It reads an optional macro prefix, the kind word and the name, then the
 * parameter groups in brackets, then the result type. Any malformed piece raises through invalid.
 */
#include "script/method_declaration.h"

#include "core/exception.h"

#include <QLocale>

namespace {

[[noreturn]] void invalid(const QString& text)
{
    throw Exception(QStringLiteral("Invalid method declaration: %1").arg(text));
}

// Splits at `separator` outside quoted text.
QStringList splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// Skips leading white space and returns the run of letters, digits and underscores; end is the
// index just past that run. The result is empty when the first non-space character is not a word
// character.
QString firstWord(const QString& text, qsizetype& end)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
        ++i;
    end = i;
    return text.mid(start, i - start);
}

} // namespace

TfsMethodDeclaration TfsMethodDeclaration::Parse(const QString& source)
{
    TfsMethodDeclaration d;
    QString text = source.trimmed();
    if (text.startsWith(QStringLiteral("macro"), Qt::CaseInsensitive)) {
        d.isMacro = true;
        // The five characters of the prefix are dropped before the kind word is read.
        text = text.mid(5).trimmed();
    }
    qsizetype end = 0;
    // The kind word may be in any letter case and must be function or procedure.
    const QString kind = firstWord(text, end).toLower();
    if (kind == u"function")
        d.isFunction = true;
    else if (kind != u"procedure")
        invalid(source);
    text = text.mid(end);
    d.name = firstWord(text, end);
    if (d.name.isEmpty())
        invalid(source);
    text = text.mid(end).trimmed();

    // The list ends at the first ')' outside quotes, so a quoted default containing ')' does not
    // end it early.
    if (text.startsWith(u'(')) {
        qsizetype close = -1;
        bool quoted = false;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] == u'\'')
                quoted = !quoted;
            else if (text[i] == u')' && !quoted) {
                close = i;
                break;
            }
        }
        if (close < 0)
            invalid(source);
        const QString list = text.mid(1, close - 1);
        text = text.mid(close + 1);
        if (!list.trimmed().isEmpty()) {
            for (QString group : splitOutsideQuotes(list, u';')) {
                group = group.trimmed();
                bool byRef = false;
                qsizetype wordEnd = 0;
                const QString prefix = firstWord(group, wordEnd).toLower();
                if (prefix == u"var" || prefix == u"const") {
                    // const is removed like var but does not make the parameter by-reference.
                    byRef = prefix == u"var";
                    group = group.mid(wordEnd).trimmed();
                }
                const qsizetype colon = group.indexOf(u':');
                if (colon < 0)
                    invalid(source);
                QString typeAndDefault = group.mid(colon + 1);
                QString defaultText;
                bool hasDefault = false;
                const QStringList typeParts = splitOutsideQuotes(typeAndDefault, u'=');
                if (typeParts.size() > 1) {
                    hasDefault = true;
                    // The default is everything after the first '=' outside quotes, taken from the
                    // unsplit text so that a later '=' stays part of the default.
                    defaultText = typeAndDefault.mid(typeParts[0].size() + 1).trimmed();
                }
                const QString typeName = typeParts[0].trimmed();
                // For "A, B: Integer = 0", A gets no default and B gets the default 0.
                const QStringList names = group.left(colon).split(u',');
                for (qsizetype i = 0; i < names.size(); ++i) {
                    Param p;
                    p.name = names[i].trimmed();
                    if (p.name.isEmpty() || typeName.isEmpty())
                        invalid(source);
                    p.typeName = typeName;
                    p.byRef = byRef;
                    // Only the last name of a group takes the group's default.
                    if (i == names.size() - 1) {
                        p.hasDefault = hasDefault;
                        p.defaultText = defaultText;
                    }
                    d.params.push_back(p);
                }
            }
        }
    }
    if (d.isFunction) {
        // The result type is the text after the last ':' left over from the parameters, so "):
        // Integer;" gives Integer; without a colon the result type is Variant.
        const qsizetype colon = text.lastIndexOf(u':');
        d.resultType = colon >= 0 ? text.mid(colon + 1).trimmed() : QStringLiteral("Variant");
        if (d.resultType.endsWith(u';'))
            d.resultType.chop(1);
        d.resultType = d.resultType.trimmed();
    }
    return d;
}

Variant TfsMethodDeclaration::DefaultValue(const QString& text, const std::function<Variant(const QString&)>& constant)
{
    // An empty default text gives null.
    if (text.isEmpty())
        return Variant::null();
    // A quoted text loses its outer quotes, and each doubled quote becomes one: 'it''s' gives
    // it's.
    if (text.startsWith(u'\'') && text.endsWith(u'\'') && text.size() >= 2)
        return Variant(text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    const QString number = text.startsWith(u'-') ? text.mid(1).trimmed() : text;
    if (!number.isEmpty() && (number[0].isDigit() || number[0] == u'$')) {
        const bool negative = text.startsWith(u'-');
        bool ok = false;
        // A leading '$' reads hexadecimal: "-$10" gives -16.
        const qlonglong i = number.startsWith(u'$') ? number.mid(1).toLongLong(&ok, 16) : number.toLongLong(&ok, 10);
        if (ok) {
            const qlonglong v = negative ? -i : i;
            // A value that fits 32 bits becomes an int, and a larger one becomes a 64-bit integer.
            if (v >= INT32_MIN && v <= INT32_MAX)
                return Variant(int(v));
            return Variant(int64_t(v));
        }
        // A number that is not an integer is read as a C-locale float, such as "1.5", with the
        // sign applied afterwards.
        const double f = QLocale::c().toDouble(number, &ok);
        if (ok)
            return Variant(negative ? -f : f);
    }
    // Any other text is passed to the constant resolver, or gives null when none is given.
    return constant ? constant(text) : Variant::null();
}
