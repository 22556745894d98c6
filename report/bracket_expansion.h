// Finding and replacing the delimited expressions of a text ("[HeaderTop]",
// "[IIF(x, ']', '[')]"): delimiters nest, and inside quoted text they do not count.
#pragma once

#include <QString>

#include <functional>

struct TfrxBracket {
    QString Expression;
    int Start = 0; // 1-based position of the opening delimiter
    int End = 0;   // 1-based position of the closing delimiter's last character
    bool Found() const { return Start != End; }
};

// Scans from Start, which must be the position (from 1) of an opening
// delimiter. An opening delimiter without its closing one is not a bracket.
TfrxBracket FindBracket(const QString& text, const QString& open, const QString& close, int start);

// Replaces the brackets of Text left to right by what Evaluate gives for
// their expressions; results are not scanned again. When Evaluate raises,
// Text keeps the replacements made so far and the failing bracket.
void ExpandText(QString& text, const QString& open, const QString& close,
                const std::function<QString(const QString& expression)>& evaluate);

// The opening and closing delimiter of an ExpressionDelimiters text such as "[,]".
struct TfrxDelimiters {
    QString Open;
    QString Close;
};
TfrxDelimiters SplitDelimiters(const QString& delimiters);
