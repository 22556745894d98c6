#include "report/bracket_expansion.h"

#include <optional>
#include <utility>

namespace {

constexpr int kMaxDelimiter = 255;

bool occursAt(const QString& text, const QString& what, int position)
{
    // Asked at every character of every text: the first character rules
    // out nearly every position without a call.
    return !what.isEmpty() && position >= 1 && position <= text.size() && text[position - 1] == what[0] &&
           QStringView(text).mid(position - 1).startsWith(what);
}

TfrxDelimiters splitDelimiters(const QString& delimiters)
{
    const qsizetype comma = delimiters.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {delimiters.left(kMaxDelimiter), QString()};
    return {delimiters.left(comma).left(kMaxDelimiter), delimiters.mid(comma + 1).left(kMaxDelimiter)};
}

} // namespace

TfrxBracket FindBracket(const QString& text, const QString& open, const QString& close, int start)
{
    TfrxBracket bracket;
    bracket.Start = start;
    bracket.End = start;
    const int length = int(text.size());
    if (length == 0 || length < start || start < 1)
        return bracket;

    int depth = 0;
    bool inDouble = false;
    bool inSingle = false;
    int end = start;
    for (int p = start; p <= length; ++p) {
        if (!inDouble && !inSingle) {
            // With the same text for both delimiters the second one closes.
            const bool closes = depth > 0 && occursAt(text, close, p);
            if (!(closes && open == close) && occursAt(text, open, p)) {
                if (depth == 0)
                    bracket.Start = p;
                ++depth;
            } else if (closes) {
                --depth;
            }
        }
        const QChar c = text[p - 1];
        if (!inSingle && c == QLatin1Char('"'))
            inDouble = !inDouble;
        if (!inDouble && c == QLatin1Char('\''))
            inSingle = !inSingle;
        if (depth == 0) {
            end = p;
            break;
        }
        end = p;
    }
    // The scan ran out of text inside the bracket: the text stays as it is.
    if (depth != 0) {
        bracket.End = bracket.Start;
        return bracket;
    }
    const int count = end - bracket.Start - int(open.size());
    if (count > 0)
        bracket.Expression = text.mid(bracket.Start - 1 + open.size(), count);
    bracket.End = end;
    if (bracket.Start != bracket.End)
        bracket.End += int(close.size()) - 1;
    return bracket;
}

void ExpandText(QString& text, const QString& open, const QString& close,
                const std::function<QString(const QString& expression)>& evaluate)
{
    if (open.isEmpty())
        return;
    // Results are never scanned again, so the scan walks the original text
    // and the output is built beside it: replacing each bracket in place
    // moved the whole rest of the text every time, and a text of a million
    // brackets took minutes.
    QString out;
    int copied = 0; // characters of `text` already in `out`
    int i = 1;
    try {
        for (;;) {
            while (i < int(text.size()) && !occursAt(text, open, i))
                ++i;
            const TfrxBracket bracket = FindBracket(text, open, close, i);
            if (!bracket.Found())
                break;
            const QString result = evaluate(bracket.Expression);
            if (copied == 0 && bracket.Start == 1 && bracket.End == int(text.size())) {
                // A text that is one bracket ("[Line#]") takes the result's
                // characters as they are.
                out = result;
            } else {
                if (copied == 0)
                    out.reserve(text.size() + result.size());
                out += QStringView(text).mid(copied, bracket.Start - 1 - copied);
                out += result;
            }
            copied = bracket.End;
            i = bracket.End + 1;
        }
    } catch (...) {
        out += QStringView(text).mid(copied);
        text = out;
        throw;
    }
    if (copied > 0) {
        out += QStringView(text).mid(copied);
        text = out;
    }
}

TfrxDelimiters SplitDelimiters(const QString& delimiters)
{
    // Every text object of every row asks with the same text ("[,]"): the
    // pair split last is kept per thread.
    thread_local std::optional<std::pair<QString, TfrxDelimiters>> last;
    if (!last || last->first != delimiters)
        last.emplace(delimiters, splitDelimiters(delimiters));
    return last->second;
}
