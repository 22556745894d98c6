#include "platform/ini_file.h"

#include "core/codepage.h"
#include "core/exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
// Of a longer line only this much is held; see DroppedRest.
constexpr qsizetype kKeptLineBytes = 1024 * 1024;
constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArrayView trimmedStart(QByteArrayView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return text.sliced(begin);
}

QByteArrayView trimmed(QByteArrayView text)
{
    text = trimmedStart(text);
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.first(end);
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// What a line longer than kKeptLineBytes had beyond the part held. A name that
// long can match nothing and a value is cut to kIniValueMaxBytes anyway, so
// the rest only decides two things: whether the line ends in a closing quote,
// and whether a ']' there makes it a section header. Only blanks there leave
// the held part as good as the whole line.
struct DroppedRest {
    bool nonBlank = false;
    char last = 0; // the last byte that is not a blank
    bool bracket = false;

    void scan(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            if (!isBlank(c)) {
                nonBlank = true;
                last = c;
            }
            if (c == ']')
                bracket = true;
        }
    }
};

// The text after '=' with the blanks around it and one pair of enclosing quotes removed.
QByteArrayView valueText(QByteArrayView afterEquals, const DroppedRest& rest)
{
    if (rest.nonBlank) {
        const QByteArrayView value = trimmedStart(afterEquals);
        if (!value.isEmpty() && isQuote(value.front()) && rest.last == value.front())
            return value.sliced(1);
        return value;
    }
    const QByteArrayView value = trimmed(afterEquals);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Checks UTF-8 as the bytes stream past, so that deciding the file's encoding
// never needs the whole file in memory: a sequence cut by the end of a chunk is
// held back and checked together with the next chunk.
class Utf8Check {
public:
    void feed(QByteArrayView bytes)
    {
        if (!valid_)
            return;
        QByteArray joined;
        if (!held_.isEmpty()) {
            joined = held_;
            joined.append(bytes);
            bytes = joined;
        }
        const qsizetype complete = completeLength(bytes);
        valid_ = IsValidUtf8(bytes.first(complete));
        held_ = bytes.sliced(complete).toByteArray();
    }

    // True while everything fed so far can still be valid UTF-8.
    bool valid() const { return valid_; }
    // True when the bytes fed were the whole text and it is valid UTF-8.
    bool validAtEnd() const { return valid_ && held_.isEmpty(); }

private:
    // The length without a trailing sequence whose lead byte promises more bytes
    // than there are; anything else malformed is left for IsValidUtf8 to reject.
    static qsizetype completeLength(QByteArrayView bytes)
    {
        for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? bytes.size() - back : bytes.size();
        }
        return bytes.size();
    }

    QByteArray held_;
    bool valid_ = true;
};

enum class Encoding { Utf8, Windows1251 };

QString decoded(QByteArrayView bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    return ToUnicode(bytes, AnsiCodePage);
}

// Cuts to the longest prefix that fits the value buffer; in UTF-8 the cut moves
// back to the start of a sequence so that no character arrives half-decoded.
QByteArrayView cutToLimit(QByteArrayView value, Encoding encoding)
{
    if (value.size() <= kIniValueMaxBytes)
        return value;
    qsizetype cut = kIniValueMaxBytes;
    if (encoding == Encoding::Utf8) {
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return value.first(cut);
}

// The lookup as it runs under one assumed encoding. The file is read once with
// both assumptions side by side: while the bytes seen are valid UTF-8 the answer
// may still depend on the rest of the file, but as soon as both assumptions
// agree (as they always do for ASCII names and values) reading can stop.
class Lookup {
public:
    Lookup(Encoding encoding, const QString& section, const QString& key)
        : encoding_(encoding), section_(section), key_(key)
    {
    }

    bool done() const { return state_ == State::Done; }
    const std::optional<QString>& value() const { return value_; }

    // `line` is the held part of the line, `rest` what was beyond it.
    void takeLine(QByteArrayView line, const DroppedRest& rest, bool firstLine)
    {
        if (done())
            return;
        // Skipped under both assumptions: an editor may have saved the file
        // with the mark before the measuring software wrote Windows-1251
        // values into it, and the mark must not hide the first section.
        if (firstLine && line.startsWith(kUtf8Bom))
            line = line.sliced(kUtf8Bom.size());
        const QByteArrayView text = rest.nonBlank ? trimmedStart(line) : trimmed(line);
        if (text.isEmpty() || text.front() == ';')
            return;
        if (text.front() == '[') {
            const qsizetype close = text.lastIndexOf(']');
            if (close > 0 || rest.bracket) {
                if (state_ == State::InSection)
                    state_ = State::Done;
                else if (!rest.bracket && sameName(trimmed(text.sliced(1, close - 1)), section_))
                    state_ = State::InSection;
                return;
            }
        }
        if (state_ != State::InSection)
            return;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0 && rest.nonBlank)
            return; // a name running on past the held part
        const QByteArrayView name = trimmed(equals < 0 ? text : text.first(equals));
        if (!sameName(name, key_))
            return;
        state_ = State::Done;
        if (equals >= 0)
            value_ = decoded(cutToLimit(valueText(text.sliced(equals + 1), rest), encoding_), encoding_);
    }

private:
    enum class State { Searching, InSection, Done };

    bool sameName(QByteArrayView bytes, const QString& wanted) const
    {
        // A UTF-16 unit takes at most three UTF-8 bytes, so longer names cannot
        // match and are not worth decoding.
        if (bytes.size() > 3 * wanted.size())
            return false;
        return QString::compare(decoded(bytes, encoding_), wanted, Qt::CaseInsensitive) == 0;
    }

    Encoding encoding_;
    const QString& section_;
    const QString& key_;
    State state_ = State::Searching;
    std::optional<QString> value_;
};

[[noreturn]] void fail(const QString& filePath, const QString& what)
{
    throw Exception(QStringLiteral("Cannot read the INI file \"%1\": %2").arg(filePath, what));
}

class IniScan {
public:
    IniScan(const QString& filePath, const QString& section, const QString& key)
        : filePath_(filePath), lookups_{Lookup(Encoding::Utf8, section, key), Lookup(Encoding::Windows1251, section, key)}
    {
    }

    std::optional<QString> run(QFile& file)
    {
        QByteArray chunk(kChunkBytes, Qt::Uninitialized);
        qint64 offset = 0;
        for (;;) {
            const qint64 count = file.read(chunk.data(), kChunkBytes);
            if (count < 0)
                fail(filePath_, file.errorString());
            if (count == 0)
                break;
            const QByteArrayView bytes(chunk.constData(), count);
            checkText(bytes, offset);
            offset += count;
            utf8_.feed(bytes);
            if (onlyValidating_) {
                if (!utf8_.valid())
                    return lookups_[1].value();
                continue;
            }
            splitLines(bytes);
            if (answer_)
                return *answer_;
        }
        if (!onlyValidating_ && !line_.isEmpty())
            takeLine();
        if (answer_)
            return *answer_;
        return utf8_.validAtEnd() ? lookups_[0].value() : lookups_[1].value();
    }

private:
    void checkText(QByteArrayView bytes, qint64 offset) const
    {
        if (offset == 0 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")))
            fail(filePath_, QStringLiteral("UTF-16 text is not supported; save the file as UTF-8 or Windows-1251"));
        if (const void* nul = std::memchr(bytes.data(), 0, bytes.size())) {
            const qint64 at = offset + (static_cast<const char*>(nul) - bytes.data());
            fail(filePath_, QStringLiteral("not a text file (NUL byte at offset %1)").arg(at));
        }
    }

    void splitLines(QByteArrayView bytes)
    {
        qsizetype pos = 0;
        if (lastWasCr_ && !bytes.isEmpty() && bytes.front() == '\n')
            pos = 1;
        lastWasCr_ = false;
        while (pos < bytes.size()) {
            qsizetype end = pos;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                ++end;
            append(bytes.sliced(pos, end - pos));
            if (end == bytes.size())
                return;
            takeLine();
            if (answer_ || onlyValidating_)
                return;
            if (bytes[end] == '\r') {
                if (end + 1 == bytes.size())
                    lastWasCr_ = true;
                else if (bytes[end + 1] == '\n')
                    ++end;
            }
            pos = end + 1;
        }
    }

    void append(QByteArrayView part)
    {
        const qsizetype held = std::min(std::max(kKeptLineBytes - line_.size(), qsizetype(0)), part.size());
        line_.append(part.first(held));
        rest_.scan(part.sliced(held));
    }

    void takeLine()
    {
        const bool firstLine = lineNumber_ == 1;
        if (utf8_.valid())
            lookups_[0].takeLine(line_, rest_, firstLine);
        lookups_[1].takeLine(line_, rest_, firstLine);
        line_.clear();
        rest_ = DroppedRest();
        ++lineNumber_;
        decide();
    }

    void decide()
    {
        const Lookup& utf8 = lookups_[0];
        const Lookup& ansi = lookups_[1];
        if (!utf8_.valid()) {
            if (ansi.done())
                answer_ = ansi.value();
        } else if (utf8.done() && ansi.done()) {
            if (utf8.value() == ansi.value())
                answer_ = utf8.value();
            else
                onlyValidating_ = true; // the rest of the file decides which one holds
        }
    }

    const QString& filePath_;
    std::array<Lookup, 2> lookups_;
    Utf8Check utf8_;
    QByteArray line_;
    DroppedRest rest_;
    qint64 lineNumber_ = 1;
    bool lastWasCr_ = false;
    bool onlyValidating_ = false;
    std::optional<std::optional<QString>> answer_;
};

} // namespace

QString readIniValue(const QString& filePath, const QString& section, const QString& key, const QString& defaultValue)
{
    // A FIFO or device would block or never end, and a directory cannot be read:
    // only a regular file counts as "a file exists there".
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.isFile())
        return defaultValue;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        fail(filePath, file.errorString());
    IniScan scan(filePath, section, key);
    return scan.run(file).value_or(defaultValue);
}
