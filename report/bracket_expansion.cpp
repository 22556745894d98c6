#include "report/bracket_expansion.h"

#include <optional>
#include <utility>

namespace {

constexpr int kMaxDelimiter = 255;

// A delimiter looked for at every character of every text: its first
// character rules out nearly every position before anything is called.
class Delimiter {
public:
    explicit Delimiter(const QString& text) : text_(text), first_(text.isEmpty() ? QChar() : text.front()) {}

    // Whether `in` holds the delimiter at `position` (from 1).
    bool occursAt(QStringView in, int position) const
    {
        return !text_.isEmpty() && position >= 1 && position <= in.size() && in[position - 1] == first_ &&
               (text_.size() == 1 || in.mid(position - 1).startsWith(text_));
    }

private:
    const QString& text_;
    QChar first_;
};

TfrxDelimiters splitDelimiters(const QString& delimiters)
{
    const qsizetype comma = delimiters.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {delimiters.left(kMaxDelimiter), QString()};
    return {delimiters.left(comma).left(kMaxDelimiter), delimiters.mid(comma + 1).left(kMaxDelimiter)};
}

// The scan of FindBracket with the delimiters' tests given: `opensAt(p)` and
// `closesAt(p)` tell whether a delimiter stands at position p (from 1).
template <typename Opens, typename Closes>
TfrxBracket scanBracket(const QString& text, int openSize, int closeSize, bool same, int start, Opens opensAt,
                        Closes closesAt)
{
    TfrxBracket bracket;
    bracket.Start = start;
    bracket.End = start;
    const int length = int(text.size());
    if (length == 0 || length < start || start < 1)
        return bracket;

    const QChar* in = text.constData();
    int depth = 0;
    bool inDouble = false;
    bool inSingle = false;
    int end = start;
    for (int p = start; p <= length; ++p) {
        if (!inDouble && !inSingle) {
            // With the same text for both delimiters the second one closes.
            const bool closes = depth > 0 && closesAt(p);
            if (!(closes && same) && opensAt(p)) {
                if (depth == 0)
                    bracket.Start = p;
                ++depth;
            } else if (closes) {
                --depth;
            }
        }
        const QChar c = in[p - 1];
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
    const int count = end - bracket.Start - openSize;
    if (count > 0)
        bracket.Expression = text.mid(bracket.Start - 1 + openSize, count);
    bracket.End = end;
    if (bracket.Start != bracket.End)
        bracket.End += closeSize - 1;
    return bracket;
}

} // namespace

TfrxBracket FindBracket(const QString& text, const QString& open, const QString& close, int start)
{
    // Delimiters of one character each ("[" and "]") are compared as such:
    // every text of every row is scanned here.
    if (open.size() == 1 && close.size() == 1) {
        const QChar* in = text.constData();
        const QChar o = open.front(), c = close.front();
        return scanBracket(text, 1, 1, o == c, start, [in, o](int p) { return in[p - 1] == o; },
                           [in, c](int p) { return in[p - 1] == c; });
    }
    const bool same = open == close;
    const Delimiter opening(open);
    const Delimiter closing(close);
    const QStringView in(text);
    return scanBracket(text, int(open.size()), int(close.size()), same, start,
                       [&](int p) { return opening.occursAt(in, p); }, [&](int p) { return closing.occursAt(in, p); });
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
            // To the next opening delimiter, the text's last position at most.
            if (i < int(text.size())) {
                // A delimiter of one character is looked for as a character,
                // which the string library does a block at a time.
                const qsizetype next =
                    open.size() == 1 ? text.indexOf(open.front(), i - 1) : text.indexOf(open, i - 1);
                i = next >= 0 && next + 1 < text.size() ? int(next) + 1 : int(text.size());
            }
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
