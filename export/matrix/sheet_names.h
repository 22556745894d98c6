// Worksheet names as spreadsheet readers accept them: at most 31 characters,
// none of []:*?/\ , no apostrophe at either end, never empty, and each
// distinct within its workbook regardless of letter case.
#pragma once

#include <QSet>
#include <QString>

class SheetNames {
public:
    // The name to give a new sheet wanted as `wanted` (`fallback` when that
    // leaves nothing): unsafe characters become "_", the name is cut to fit,
    // and a name already taken gets " (2)", " (3)", ... within the limit.
    QString Take(const QString& wanted, const QString& fallback = QStringLiteral("Sheet"));

    static constexpr int MaxLength = 31;

private:
    QSet<QString> taken_; // folded to lower case
};
