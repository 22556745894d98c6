#include "report/system_values.h"

#include "report/variables.h"

#include <algorithm>
#include <cstring>

std::optional<Variant> SystemVariableValue(const QString& name, const TfrxSystemValues& values)
{
    // Every expression of a text object is first looked up as a name: most
    // are of a length no system variable has and need no comparison at all,
    // the rest are compared only with the names of their length.
    // An ASCII first character that is not the name's first letter in either
    // case rules the name out at once; any other character may fold to that
    // letter and is left to the full comparison. An ASCII name is compared
    // with ASCII case folding, which is what the full comparison does for it,
    // without its per-character table lookups.
    const char16_t first = name.isEmpty() ? 0 : name.front().unicode();
    const auto is = [&name, first](const char* text) {
        if (first < 0x80 && (first | 0x20) != (char16_t(text[0]) | 0x20))
            return false;
        if (std::strlen(text) != size_t(name.size()))
            return false;
        if (!std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        for (qsizetype i = 0; i < name.size(); ++i)
            if (lower(name[i].unicode()) != lower(char16_t(text[i])))
                return false;
        return true;
    };
    switch (name.size()) {
    case 4:
        if (is("Date"))
            return Variant::fromDate(values.StartDate);
        if (is("Time"))
            return Variant::fromDate(values.StartTime);
        if (is("Page"))
            return Variant(values.LogicalPageNo);
        if (is("Line"))
            return Variant(values.CurLine);
        break;
    case 5:
        if (is("Page#"))
            return Variant(values.CurrentPage + 1);
        if (is("Line#"))
            return Variant(values.CurLineThrough);
        break;
    case 9:
        if (is("CopyName#"))
            return frxGlobalVariables().Get(QStringLiteral("CopyName0"));
        break;
    case 10:
        if (is("TotalPages"))
            return Variant(values.LogicalTotalPages);
        break;
    case 11:
        if (is("TotalPages#"))
            return Variant(values.TotalPages);
        break;
    }
    return std::nullopt;
}
