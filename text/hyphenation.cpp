/*
 * Finds where a Russian word may be broken at a line end. HyphenPoints applies letter rules to an
 * upper-case word and keeps only splits with two letters and a vowel on each side; FindHyphenPart
 * upper-cases the word at a text position and picks the last split that fits.
 */
#include "text/hyphenation.h"

namespace {

const QString vowels = QStringLiteral("АЕЁИОУЫЭЮЯ");
const QString consonants = QStringLiteral("БВГДЖЗЙКЛМНПРСТФХЦЧШЩЬЪ");
const QString signs = QStringLiteral("ЬЪ");

bool isVowel(QChar c) { return vowels.contains(c); }
bool isConsonant(QChar c) { return consonants.contains(c); }
bool isSign(QChar c) { return signs.contains(c); }

bool hasVowel(QStringView part)
{
    for (QChar c : part) {
        if (isVowel(c))
            return true;
    }
    return false;
}

bool isWordEnd(QChar c)
{
    return c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u';';
}

} // namespace

std::vector<int> HyphenPoints(QStringView word)
{
    std::vector<int> points;
    const qsizetype n = word.size();
    if (n < 4)
        return points;
    // 1-based letters as in the rules: W(p) is word[p - 1].
    auto W = [&](qsizetype p) { return word[p - 1]; };
    for (qsizetype p = 1; p <= n; ++p) {
        bool candidate = false;
        if (isConsonant(W(p))) {
            // Break after a consonant only when another consonant other than Ь or Ъ follows it.
            candidate = p == n || (!isVowel(W(p + 1)) && !isSign(W(p + 1)));
        } else if (isVowel(W(p))) {
            // A doubled consonant before a vowel is split between the two
            // consonants instead ("ГРАМ-МА", not "ГРА-ММА").
            const bool doubled = p < n - 2 && isConsonant(W(p + 1)) && W(p + 2) == W(p + 1) && isVowel(W(p + 3));
            // Checking p == n first keeps W(p + 1) inside the word.
            candidate = (p == n || W(p + 1) != u'Й') && !doubled;
        }
        if (!candidate)
            continue;
        const QStringView left = word.left(p);
        const QStringView right = word.mid(p);
        // For ГРАММА only p = 4 passes: p = 1 leaves one letter on the left, p = 6 nothing on the
        // right.
        if (left.size() >= 2 && right.size() >= 2 && hasVowel(left) && hasVowel(right))
            points.push_back(int(p));
    }
    return points;
}

QString FindHyphenPart(QStringView text, qsizetype start, qsizetype fit)
{
    if (start < 0 || start >= text.size() || fit <= start)
        return {};
    qsizetype end = fit;
    // Extend past fit to the word end so the rules see the whole word.
    while (end < text.size() && !isWordEnd(text[end]))
        ++end;
    const QStringView word = text.mid(start, end - start);
    const std::vector<int> points = HyphenPoints(word.toString().toUpper());
    int best = 0;
    for (int p : points) {
        // For ГРАММАТИКА with fit - start = 5, the points 4, 6 and 8 give 4.
        if (p < fit - start && p > best)
            best = p;
    }
    return best > 0 ? word.left(best).toString() : QString();
}
