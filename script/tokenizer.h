// The script tokenizer: reads words, numbers, strings and punctuation from a
// source text under the lexical settings a language grammar gives it.
#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <vector>

class TfsParser {
public:
    TfsParser();

    // Back to the default settings of a grammar without a `parser` section.
    void ResetSettings();

    void SetSourceText(const QString& text);
    const QString& Text() const { return text_; }
    int Length() const { return length_; }
    // 1-based; Length() + 1 is the end of the text.
    int Position() const { return pos_; }
    void SetPosition(int position) { pos_ = position; }
    int LastPosition() const { return lastPos_; }
    void SetLastPosition(int position) { lastPos_ = position; }
    QChar CharAt(int position) const;

    void SkipBlanks();
    bool MatchLineEnd();
    QString ReadWord();
    QString ReadIdentifier();
    QString ReadPunctuation();
    QString ReadNumber();
    QString ReadString();
    QString ReadBracketText();
    bool IsReservedWord(const QString& word) const;

    // "line:column" of the current position, both from 1.
    QString PositionText() const;
    QString PositionText(int position) const;
    // Inverse of PositionText; -1 for a line outside the text.
    int PositionFromText(int line, int column) const;

    // Settings, named after the grammar keys that set them.
    QString CommentLine1 = QStringLiteral("//");
    QString CommentLine2;
    QString CommentBlock1 = QStringLiteral("{,}");
    QString CommentBlock2 = QStringLiteral("(*,*)");
    QString StringQuotes = QStringLiteral("'");
    QString HexSequence = QStringLiteral("$");
    bool SpecStrChar = false;
    bool SkipEOL = true;
    QString SkipChar;
    bool CaseSensitive = false;

    void SetIdentChars(const QString& chars);
    // Every character from 128 up may start and continue an identifier:
    // texts here are Unicode, so the single-byte range 128-255 of the
    // original code page stands for all non-ASCII letters.
    void SetExtendedCharset(bool on) { extended_ = on; }
    void AddKeyword(const QString& word);
    void ClearKeywords() { keywords_.clear(); }

private:
    bool isIdentChar(QChar c) const;
    bool startsWith(int position, const QString& what) const;
    bool startsLineComment(const QString& introducer) const;
    bool readInteger();
    // Reads a character code of a '#' part or a "\x" escape; false on overflow.
    bool readCode(int base, uint& code);

    QString text_; // source plus a terminating character of code 0
    int length_ = 0;
    int pos_ = 1;
    int lastPos_ = 1;
    std::vector<int> lineStarts_;
    std::array<bool, 256> identChars_{};
    bool extended_ = false;
    QSet<QString> keywords_;
};
