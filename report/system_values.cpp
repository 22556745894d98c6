#include "report/system_values.h"

#include "report/variables.h"

std::optional<Variant> SystemVariableValue(const QString& name, const TfrxSystemValues& values)
{
    // Every expression of a text object is first looked up as a name: most
    // are longer than any system variable and need no comparison at all.
    if (name.size() < 4 || name.size() > 11)
        return std::nullopt;
    const auto is = [&name](const char* text) { return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    if (is("Date"))
        return Variant::fromDate(values.StartDate);
    if (is("Time"))
        return Variant::fromDate(values.StartTime);
    if (is("Page"))
        return Variant(values.LogicalPageNo);
    if (is("Page#"))
        return Variant(values.CurrentPage + 1);
    if (is("TotalPages"))
        return Variant(values.LogicalTotalPages);
    if (is("TotalPages#"))
        return Variant(values.TotalPages);
    if (is("Line"))
        return Variant(values.CurLine);
    if (is("Line#"))
        return Variant(values.CurLineThrough);
    if (is("CopyName#"))
        return frxGlobalVariables().Get(QStringLiteral("CopyName0"));
    return std::nullopt;
}
