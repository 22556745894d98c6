/*
 * Splits script source into words, numbers, strings and punctuation for the grammar-driven parser.
 * Its syntax comes from public settings (comment introducers, string quote, hex prefix, escapes,
 * line-end sensitivity, continuation character, identifier characters and keywords), which
 * ResetSettings puts back to Pascal-like defaults. Positions are 1-based, and the text carries a
 * trailing NUL so that indexing one past the end is valid. An empty result from a Read method
 * means nothing of its kind was found at the position. A table of line starts turns positions into
 * "line:column" text and back.
 */
#include "script/tokenizer.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    // Sets bit 0x20 to lower-case an ASCII letter, so 'F' becomes 'f' and gives 15; callers pass
    // only digits or hex letters.
    return (c.unicode() | 0x20) - u'a' + 10;
}

bool isPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    // The four ranges are the printable ASCII characters that are neither letters nor digits.
    return (u >= u'!' && u <= u'/') || (u >= u':' && u <= u'@') || (u >= u'[' && u <= u'`')
        || (u >= u'{' && u <= u'~');
}

// Codes above the last UTF-16 unit cannot become one character of a string.
constexpr uint kMaxCharCode = 0xFFFF;

} // namespace

TfsParser::TfsParser()
{
    ResetSettings();
    // An empty text gives a new parser a valid sentinel and line table before any source is
    // loaded.
    SetSourceText(QString());
}

void TfsParser::ResetSettings()
{
    CommentLine1 = QStringLiteral("//");
    CommentLine2.clear();
    CommentBlock1 = QStringLiteral("{,}");
    CommentBlock2 = QStringLiteral("(*,*)");
    StringQuotes = QStringLiteral("'");
    HexSequence = QStringLiteral("$");
    SpecStrChar = false;
    SkipEOL = true;
    SkipChar.clear();
    CaseSensitive = false;
    extended_ = false;
    keywords_.clear();
    // The set includes digits; a leading digit is rejected later by ReadWord, not by this set.
    SetIdentChars(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"));
}

void TfsParser::SetIdentChars(const QString& chars)
{
    // Only codes below 256 are recorded; higher characters depend on the extended switch in
    // isIdentChar.
    identChars_.fill(false);
    for (QChar c : chars)
        if (c.unicode() < 256)
            identChars_[c.unicode()] = true;
}

void TfsParser::AddKeyword(const QString& word)
{
    keywords_.insert(CaseSensitive ? word : word.toLower());
}

void TfsParser::SetSourceText(const QString& text)
{
    text_ = text;
    // The NUL lets loops read text_[pos_ - 1] at pos_ == length_ + 1; length_ does not count it.
    text_ += QChar(u'\0');
    length_ = int(text.size());
    pos_ = 1;
    lastPos_ = 1;
    // lineStarts_ holds the 0-based offset of each line's first character; for example, "ab\ncd"
    // gives {0, 3}.
    lineStarts_.assign(1, 0);
    for (int i = 0; i < length_; ++i)
        if (text_[i] == u'\n')
            lineStarts_.push_back(i + 1);
}

QChar TfsParser::CharAt(int position) const
{
    if (position < 1 || position > length_)
        return QChar(u'\0');
    return text_[position - 1];
}

bool TfsParser::isIdentChar(QChar c) const
{
    const char16_t u = c.unicode();
    if (u < 128)
        return identChars_[u];
    // In extended mode every non-ASCII character is an identifier character; otherwise only the
    // Latin-1 ones marked in identChars_ are.
    if (extended_)
        return true;
    return u < 256 && identChars_[u];
}

bool TfsParser::startsWith(int position, const QString& what) const
{
    return !what.isEmpty() && QStringView(text_).mid(position - 1).startsWith(what);
}

bool TfsParser::startsLineComment(const QString& introducer) const
{
    if (!startsWith(pos_, introducer))
        return false;
    // A word-like introducer ("rem") counts only as a whole word, or a line
    // such as "remCount = 5" would silently vanish as a comment.
    if (isIdentChar(introducer.back()) && isIdentChar(CharAt(pos_ + int(introducer.size()))))
        return false;
    return true;
}

void TfsParser::SkipBlanks()
{
    while (true) {
        while (pos_ <= length_) {
            const char16_t c = text_[pos_ - 1].unicode();
            // Spaces and control characters are skipped, except that a carriage return stops the
            // skip when line ends matter, so MatchLineEnd can see it.
            if (c > u' ' || (c == u'\r' && !SkipEOL))
                break;
            ++pos_;
        }
        if (!SkipChar.isEmpty() && CharAt(pos_) == SkipChar[0]) {
            // The continuation character joins lines only where the line
            // ends right after it; elsewhere it is an ordinary character.
            int p = pos_ + 1;
            while (CharAt(p) == u' ' || CharAt(p) == u'\t')
                ++p;
            const QChar after = CharAt(p);
            if (after == u'\r' || after == u'\n') {
                pos_ = p;
                MatchLineEnd();
                continue;
            }
        }
        // Comments are looked for only while at least two characters remain.
        if (pos_ < length_) {
            if (startsLineComment(CommentLine1) || startsLineComment(CommentLine2)) {
                // When line ends matter, a comment after code stops at its carriage return so the
                // line end still ends the statement, while a comment that starts a line is skipped
                // through to its line feed.
                const bool atLineStart = pos_ == 1 ? false : CharAt(pos_ - 1) == u'\n';
                while (pos_ <= length_ && text_[pos_ - 1] != u'\n') {
                    if (!SkipEOL && !atLineStart && text_[pos_ - 1] == u'\r')
                        break;
                    ++pos_;
                }
                if (!SkipEOL && !atLineStart && CharAt(pos_) == u'\r')
                    break;
                continue;
            }
            bool block = false;
            // Each block setting is "opener,closer"; a setting with nothing before the comma is
            // ignored, and an unclosed block comment runs to the end of the text.
            for (const QString* setting : {&CommentBlock1, &CommentBlock2}) {
                const qsizetype comma = setting->indexOf(u',');
                if (comma <= 0)
                    continue;
                const QString opener = setting->left(comma);
                const QString closer = setting->mid(comma + 1);
                if (!startsWith(pos_, opener))
                    continue;
                pos_ += int(opener.size());
                while (pos_ <= length_ && !startsWith(pos_, closer))
                    ++pos_;
                if (pos_ <= length_)
                    pos_ += int(closer.size());
                block = true;
                break;
            }
            if (block)
                continue;
        }
        break;
    }
    // lastPos_ marks where the next token starts; ReadWord cuts its word from there.
    lastPos_ = pos_;
}

bool TfsParser::MatchLineEnd()
{
    SkipBlanks();
    QChar c = CharAt(pos_);
    if (c == u'\r' || c == u'\n') {
        // Consecutive CR and LF characters, such as "\r\n\r\n", are consumed as one line end.
        while (c == u'\r' || c == u'\n')
            c = CharAt(++pos_);
        return true;
    }
    // The end of the text ends its last line too, so a text that does not
    // close with a line break still ends its last statement.
    return pos_ > length_;
}

QString TfsParser::ReadWord()
{
    SkipBlanks();
    const QChar c = CharAt(pos_);
    // An identifier may not begin with a digit; that text is left for ReadNumber.
    if (pos_ > length_ || !isIdentChar(c) || isDigit(c))
        return {};
    while (pos_ <= length_ && isIdentChar(text_[pos_ - 1]))
        ++pos_;
    return text_.mid(lastPos_ - 1, pos_ - lastPos_);
}

QString TfsParser::ReadIdentifier()
{
    const int start = pos_;
    const QString word = ReadWord();
    if (!word.isEmpty() && IsReservedWord(word)) {
        // pos_ goes back to before the skipped blanks, so the caller can still read the reserved
        // word as a keyword.
        pos_ = start;
        return {};
    }
    return word;
}

bool TfsParser::IsReservedWord(const QString& word) const
{
    return keywords_.contains(CaseSensitive ? word : word.toLower());
}

QString TfsParser::ReadPunctuation()
{
    // No blanks are skipped here, and only one character is taken per call.
    const QChar c = CharAt(pos_);
    if (pos_ > length_ || !isPunctuation(c))
        return {};
    ++pos_;
    return QString(c);
}

bool TfsParser::readInteger()
{
    // A hex prefix counts only when a hex digit follows it, so a lone "$" is not read as a number.
    if (startsWith(pos_, HexSequence) && isHexDigit(CharAt(pos_ + int(HexSequence.size())))) {
        pos_ += int(HexSequence.size());
        while (isHexDigit(CharAt(pos_)))
            ++pos_;
        return true;
    }
    if (!isDigit(CharAt(pos_)))
        return false;
    while (isDigit(CharAt(pos_)))
        ++pos_;
    return true;
}

QString TfsParser::ReadNumber()
{
    SkipBlanks();
    const int start = pos_;
    if (!readInteger()) {
        pos_ = start;
        return {};
    }
    // A fraction needs a digit after the point, so in "1..5" only "1" is read.
    if (CharAt(pos_) == u'.' && isDigit(CharAt(pos_ + 1))) {
        pos_ += 1;
        while (isDigit(CharAt(pos_)))
            ++pos_;
    }
    // The exponent is taken only if digits follow the optional sign; otherwise the "e" is left
    // unread, so "2e" reads as "2".
    if (CharAt(pos_) == u'e' || CharAt(pos_) == u'E') {
        int p = pos_ + 1;
        if (CharAt(p) == u'+' || CharAt(p) == u'-')
            ++p;
        if (isDigit(CharAt(p))) {
            while (isDigit(CharAt(p)))
                ++p;
            pos_ = p;
        }
    }
    QString number = text_.mid(start - 1, pos_ - start);
    // Other hex prefixes are rewritten to "$"; with HexSequence "0x", the text "0x1F" comes back
    // as "$1F".
    if (HexSequence != QStringLiteral("$") && !HexSequence.isEmpty())
        number.replace(HexSequence, QStringLiteral("$"));
    return number;
}

bool TfsParser::readCode(int base, uint& code)
{
    code = 0;
    bool any = false;
    // Decimal digits also go through hexValue, which gives them their ordinary values.
    while (base == 16 ? isHexDigit(CharAt(pos_)) : isDigit(CharAt(pos_))) {
        code = code * uint(base) + uint(hexValue(CharAt(pos_)));
        // Reading fails as soon as the code passes 0xFFFF; for example, #70000 fails at its fifth
        // digit.
        if (code > kMaxCharCode)
            return false;
        any = true;
        ++pos_;
    }
    // A hex escape with no digits succeeds with nothing read, while a decimal code needs at least
    // one digit.
    return any || base == 16;
}

QString TfsParser::ReadString()
{
    SkipBlanks();
    const QChar quote = StringQuotes.isEmpty() ? QChar(u'\'') : StringQuotes[0];
    QString result;
    bool anyPart = false;
    // A literal is a run of quoted parts and #codes with no blanks between them, such as
    // 'ab'#13#10'cd'; each pass appends one part until neither form starts at pos_.
    while (true) {
        const int partStart = pos_;
        if (CharAt(pos_) == quote && pos_ <= length_) {
            QString part;
            bool closed = false;
            ++pos_;
            while (true) {
                const QChar c = CharAt(pos_);
                // A line break, or any control character other than tab, inside the quotes leaves
                // the part unclosed.
                if (pos_ > length_ || (c.unicode() < 32 && c != u'\t'))
                    break;
                if (c == quote) {
                    // Without escapes, a doubled quote stands for one quote, so 'it''s' reads as
                    // it's.
                    if (!SpecStrChar && CharAt(pos_ + 1) == quote && pos_ + 1 <= length_) {
                        part += quote;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    closed = true;
                    break;
                }
                if (SpecStrChar && c == u'\\') {
                    const QChar e = CharAt(pos_ + 1);
                    if (pos_ + 1 > length_ || (e.unicode() < 32 && e != u'\t'))
                        break;
                    pos_ += 2;
                    if (e == u'n' || e == u'N') {
                        part += QChar(u'\n');
                    } else if (e == u'r' || e == u'R') {
                        part += QChar(u'\r');
                    } else if (e == u'x' || e == u'X') {
                        uint code = 0;
                        const int digitsAt = pos_;
                        if (!readCode(16, code))
                            break;
                        if (pos_ > digitsAt)
                            part += QChar(char16_t(code));
                    } else {
                        part += e;
                    }
                    continue;
                }
                part += c;
                ++pos_;
            }
            if (!closed) {
                // An unclosed part is dropped and pos_ goes back to its opening quote; parts read
                // before it still form the result.
                pos_ = partStart;
                break;
            }
            result += part;
            anyPart = true;
            continue;
        }
        if (CharAt(pos_) == u'#') {
            ++pos_;
            uint code = 0;
            bool ok;
            if (startsWith(pos_, HexSequence) && isHexDigit(CharAt(pos_ + int(HexSequence.size())))) {
                pos_ += int(HexSequence.size());
                ok = readCode(16, code);
            } else {
                ok = isDigit(CharAt(pos_)) && readCode(10, code);
            }
            // A code too large for a character ends the literal here; the
            // grammar then reports what it expected at the '#'.
            if (!ok) {
                pos_ = partStart;
                break;
            }
            result += QChar(char16_t(code));
            anyPart = true;
            continue;
        }
        break;
    }
    if (!anyPart)
        return {};
    // The result is always wrapped in single quotes, whatever quote character the source used.
    return u'\'' + result + u'\'';
}

QString TfsParser::ReadBracketText()
{
    const int start = pos_;
    // The opening bracket has already been read, so depth starts at 1. '<' and '[' nest alike, and
    // brackets inside single or double quotes are not counted. pos_ is left on the matching
    // closer, which is not part of the result; with no closer, the text runs to the end.
    int depth = 1;
    bool inDouble = false;
    bool inSingle = false;
    while (pos_ <= length_) {
        const QChar c = text_[pos_ - 1];
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle) {
            if (c == u'<' || c == u'[') {
                ++depth;
            } else if (c == u'>' || c == u']') {
                if (--depth == 0)
                    break;
            }
        }
        ++pos_;
    }
    return text_.mid(start - 1, pos_ - start);
}

QString TfsParser::PositionText() const
{
    return PositionText(pos_);
}

QString TfsParser::PositionText(int position) const
{
    const auto it = std::lower_bound(lineStarts_.begin(), lineStarts_.end(), position);
    const int line = int(it - lineStarts_.begin());
    const int column = position - lineStarts_[size_t(line - 1)];
    return QString::number(line) + u':' + QString::number(column);
}

int TfsParser::PositionFromText(int line, int column) const
{
    if (line < 1 || line > int(lineStarts_.size()))
        return -1;
    return column + lineStarts_[size_t(line - 1)];
}
