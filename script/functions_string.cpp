/*
 * Implements the string built-ins that scripts call. Each one reads its parameters by position
 * from LibraryArguments and returns a Variant; procedures write their result back through set on a
 * var parameter and return an empty Variant. Script positions count from 1 and are clipped to the
 * text rather than rejected. The kFunctions table pairs each declaration that scripts see with the
 * function that runs it, and DefineStringFunctions registers the whole table under the ctString
 * group.
 */
#include "core/exception.h"
#include "script/library_function.h"
#include "script/run_budget.h"
#include "script/variant_ops.h"
#include "script/sys_function_groups.h"

namespace {

// Scripts count characters from 1; positions before the text start at its first character.
qsizetype startIndex(int64_t from)
{
    // Converts to a 0-based index: from 0 or -5 gives 0, from 3 gives 2. The cap at INT32_MAX
    // stops the cast from wrapping, and an index at or past the end then reads as empty text.
    return from < 1 ? 0 : qsizetype(std::min<int64_t>(from - 1, INT32_MAX));
}

qsizetype clippedCount(int64_t count)
{
    // A negative count takes nothing, so -1 gives 0; a count such as 2^40 is capped at INT32_MAX
    // so it fits the size type.
    return count < 0 ? 0 : qsizetype(std::min<int64_t>(count, INT32_MAX));
}

Variant length(LibraryArguments& a)
{
    const Variant v = a.raw(0);
    // For an array this is the element count of the first dimension: bounds 1..3 give 3, and an
    // array with no dimensions gives 0. Any other value is converted to text and counted in UTF-16
    // code units.
    if (v.isArray())
        return Variant(v.dimCount() == 0 ? 0 : v.highBound(1) - v.lowBound(1) + 1);
    return Variant(int(v.toString().size()));
}

Variant copy(LibraryArguments& a)
{
    const QString s = a.text(0);
    const qsizetype from = startIndex(a.integer(1));
    // A start past the end gives empty text, so Copy('abc', 4, 1) is ''. Copy('abc', 2, 5) becomes
    // mid(1, 5), which is 'bc' because mid stops at the end.
    if (from >= s.size())
        return Variant(QString());
    return Variant(s.mid(from, clippedCount(a.integer(2))));
}

Variant pos(LibraryArguments& a)
{
    const QString sub = a.text(0);
    // Empty substr is answered as 0 explicitly, because indexOf of an empty text would give 0 and
    // so report position 1.
    if (sub.isEmpty())
        return Variant(0);
    // indexOf gives -1 when the text is absent, so adding 1 yields 0 for not found and the 1-based
    // position otherwise: Pos('c', 'abc') is 3.
    return Variant(int(a.text(1).indexOf(sub) + 1));
}

Variant deleteText(LibraryArguments& a)
{
    QString s = a.text(0);
    const int64_t from = a.integer(1);
    // Outside the text nothing is removed, as with a count of zero or less.
    if (from >= 1 && from <= s.size())
        s.remove(qsizetype(from - 1), clippedCount(a.integer(2)));
    // The var parameter is always written back, even when nothing was removed.
    a.set(0, Variant(s));
    return Variant();
}

Variant insert(LibraryArguments& a)
{
    const QString what = a.text(0);
    QString s = a.text(1);
    const int64_t at = a.integer(2);
    // A position of 0 or less inserts at the start, and one past the length appends: Insert('x',
    // 'ab', 9) gives 'abx', and position 2 gives 'axb'.
    const qsizetype index = at < 1 ? 0 : at > s.size() ? s.size() : qsizetype(at - 1);
    // The combined length is checked before the text is built; widening to qint64 keeps the sum
    // from wrapping.
    CheckScriptTextLength(qint64(s.size()) + what.size());
    s.insert(index, what);
    a.set(1, Variant(s));
    return Variant();
}

bool isBlankOrControl(QChar c)
{
    // Every code unit up to 32 counts: the space and all C0 control characters. Other Unicode
    // blanks, such as U+00A0, are kept.
    return c.unicode() <= 32;
}

Variant trim(LibraryArguments& a)
{
    const QString s = a.text(0);
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlankOrControl(s.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(s.at(end - 1)))
        --end;
    return Variant(s.mid(begin, end - begin));
}

Variant nameCase(LibraryArguments& a)
{
    // The whole text is lowered first. Then the first character and each character after a space
    // are raised, so 'mARY ann' becomes 'Mary Ann'. Only the space starts a word: tabs, hyphens
    // and apostrophes do not.
    QString s = a.text(0).toLower();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (i == 0 || s.at(i - 1) == QLatin1Char(' '))
            s[i] = s.at(i).toUpper();
    return Variant(s);
}

Variant compareText(LibraryArguments& a)
{
    // Both texts are lowered so the comparison ignores case and uses the locale's order. Any sign
    // is then reduced to -1, 0 or 1.
    const int r = QString::localeAwareCompare(a.text(0).toLower(), a.text(1).toLower());
    return Variant(r < 0 ? -1 : r > 0 ? 1 : 0);
}

Variant chr(LibraryArguments& a)
{
    const int64_t code = a.integer(0);
    // Only single UTF-16 code units can be made; larger codes raise EConvertError instead of being
    // truncated.
    if (code < 0 || code > 0xFFFF)
        throw EConvertError(QStringLiteral("Chr: character code %1 is outside 0..65535").arg(code));
    return Variant(QString(QChar(char16_t(code))));
}

Variant ord(LibraryArguments& a)
{
    const QString s = a.text(0);
    // Empty text gives 0; otherwise the result is the first UTF-16 code unit.
    return Variant(s.isEmpty() ? 0 : int(s.at(0).unicode()));
}

Variant setLength(LibraryArguments& a)
{
    const Variant v = a.raw(0);
    // A negative length is treated as 0, which empties the string or array.
    const int64_t length = std::max<int64_t>(0, a.integer(1));
    if (v.isArray()) {
        if (v.dimCount() != 1)
            throw EVariantError(QStringLiteral("SetLength: only a one-dimensional array can be resized"));
        if (length > kMaxScriptArrayElements)
            throw EVariantError(
                QStringLiteral("SetLength: %1 elements are more than %2").arg(length).arg(kMaxScriptArrayElements));
        const int low = v.lowBound(1);
        const VarType elementType = v.arrayElementType();
        // The new array keeps the old low bound, so low 1 with length 3 gives bounds 1..3. Length
        // 0 gives low..low-1, an empty range.
        Variant resized = Variant::createArray({{low, int(low + length - 1)}}, elementType);
        // New elements of a typed array start at their type's zero, as VarArrayCreate gives them.
        const Variant zero = elementType == varVariant ? Variant() : Variant().convertTo(elementType);
        // Elements up to the old high bound are copied, so shrinking drops the tail. Positions
        // beyond the old high bound get the type's zero.
        for (int i = low; i <= low + length - 1; ++i)
            resized.setElement({i}, i <= v.highBound(1) ? v.element({i}) : zero);
        a.set(0, resized);
        return Variant();
    }
    // Empty and Null values are resized as if they held empty text.
    if (!v.isString() && !v.isEmpty() && !v.isNull())
        throw EVariantError(QStringLiteral("SetLength needs a string or an array, not %1").arg(Variant::typeName(v.type())));
    if (length > kMaxScriptTextLength)
        throw EVariantError(QStringLiteral("SetLength: %1 characters are more than %2").arg(length).arg(kMaxScriptTextLength));
    // New characters are blanks: a lengthened text never shows leftovers of memory.
    QString s = v.toString().left(qsizetype(length));
    s = s.leftJustified(qsizetype(length), QLatin1Char(' '));
    // A variable that held the varString type gets a byte string back and so keeps its type; every
    // other value becomes a Unicode string.
    a.set(0, v.type() == varString ? Variant::fromByteString(Variant(s).toByteString()) : Variant(s));
    return Variant();
}

// Delete and DeleteStr share one implementation; Uppercase and Lowercase are written inline.
const LibraryFunction kFunctions[] = {
    {u"function Length(s: Variant): Integer", length},
    {u"function Copy(s: String; from, count: Integer): String", copy},
    {u"function Pos(substr, s: String): Integer", pos},
    {u"procedure Delete(var s: String; from, count: Integer)", deleteText},
    {u"procedure DeleteStr(var s: String; from, count: Integer)", deleteText},
    {u"procedure Insert(s: String; var s2: String; pos: Integer)", insert},
    {u"function Uppercase(s: String): String", [](LibraryArguments& a) { return Variant(a.text(0).toUpper()); }},
    {u"function Lowercase(s: String): String", [](LibraryArguments& a) { return Variant(a.text(0).toLower()); }},
    {u"function Trim(s: String): String", trim},
    {u"function NameCase(s: String): String", nameCase},
    {u"function CompareText(s, s1: String): Integer", compareText},
    {u"function Chr(i: Integer): Char", chr},
    {u"function Ord(ch: Char): Integer", ord},
    {u"procedure SetLength(var S: Variant; L: Integer)", setLength},
};

} // namespace

void DefineStringFunctions(TfsScript& script)
{
    DefineLibraryFunctions(script, QStringLiteral("ctString"), kFunctions);
}
