/*
 * Builds the intermediate XML program from script text. BuildIntermediate picks the grammar, and a
 * leading #language line may change it. A Walker then follows the grammar's program rule over the
 * tokenizer. It appends leaves, wraps them into nodes as constructs match, and cuts them back when
 * constructs fail, restoring the tokenizer position so the next alternative starts from the same
 * place. The first named error is kept unless a loop discards it; fatal errors stop the walk. A
 * uses node compiles each unit with a nested TfsILParser that shares the outermost depth counter.
 */
#include "script/il_parser.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "script/grammar.h"
#include "script/language_registry.h"
#include "script/script.h"
#include "script/script_messages.h"
#include "script/tokenizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

using Kind = TfsGrammarElement::Kind;

// Each level of script nesting (a parenthesis, a block) costs the walker a
// handful of nested matches; this bounds the native stack a hostile script
// can claim while leaving room for far deeper nesting than people write.
constexpr int kMaxMatchDepth = 3000;

// A failing construct makes the walker try the next alternative from the
// same place, and nested failures multiply: a damaged text of a few hundred
// nested blocks could keep it busy for hours. Real programs take well under
// twenty-five matches per character (about seven for large ones);
// past this budget the text is refused as too complex.
constexpr long long kMatchesPerCharacter = 100;
// The budget is the larger of this and 100 per character. A 10,000-character text gets 4,000,000
// matches; a 100,000-character text gets 10,000,000.
constexpr long long kMatchesAtLeast = 4'000'000;

// The intermediate program takes about 150 bytes of memory per source byte
// of dense code (a 10 MB script needs some 1.5 GB); texts beyond this size
// are refused rather than left to exhaust memory.
constexpr int kMaxSourceLength = 16 * 1024 * 1024;

// Positions are "line:column", digits only.
QByteArray posAttr(const QString& pos)
{
    // The position is written without encoding because it holds only digits and a colon.
    return "pos=\"" + pos.toLatin1() + '"';
}

QByteArray leafAttrs(const QString& text, const QString& pos)
{
    // Token text can hold any character, so it is encoded before it goes into the attribute.
    return "text=\"" + ScriptXml::EncodeValue(text) + "\" " + posAttr(pos);
}

// Every line of a unit's text ends with CR LF, as the script's own lines
// do: a language that counts line ends sees the end of a line only there.
QString withCrLf(QString text)
{
    // CR LF and a lone CR both become LF first, so each line end is counted once.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line end leaves an empty last piece, which is dropped so no extra line is added:
    // "a\r\nb\n" becomes "a\r\nb\r\n", and empty text stays empty.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    QString joined;
    for (const QString& line : lines)
        joined += line + QStringLiteral("\r\n");
    return joined;
}

// Source files of units are read like the script's own lines: UTF-8 when
// the bytes are valid UTF-8, the ANSI code page otherwise; every line then
// ends with CR LF.
QString readUnitFile(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return {};
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is removed before the UTF-8 validity test and decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return withCrLf(IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : ToUnicode(bytes, AnsiCodePage));
}

} // namespace

class TfsILParser::Walker {
public:
    // The walker keeps references to its owner's grammar, tokenizer and output, so it must not
    // outlive the owner.
    Walker(TfsILParser& owner, TfrxXMLItem& out) : owner_(owner), g_(*owner.grammar_), p_(*owner.parser_), out_(out) {}

    // The start symbol is walked as a rule, so no token is read for the rule element itself.
    bool MatchRule(int rule) { return match(rule, true); }

    // The first recorded error and its position. discardable marks an error that came from a term
    // element, which a loop may drop.
    QString errorMsg;
    QString errorPos;
    bool discardable = false;
    bool fatal = false;

    // An error that ends the walk whatever loops would discard.
    void setFatal(const QString& message, const QString& position)
    {
        errorMsg = message;
        errorPos = position;
        discardable = false;
        fatal = true;
    }

private:
    bool match(int index, bool isRule);
public:
    // Every call of match counts against matchBudget, including calls that fail at once.
    long long matches = 0;
    long long matchBudget = 0;
private:
    bool matchLoop(const TfsGrammarElement& e, int p0);
    void recordError(const TfsGrammarElement& e, int p0);
    QString positionAfterBlanks(int at);
    void applyNode(const TfsGrammarElement& e, int p0, int n0, bool success);
    void includeUnits(int n0);
    bool includeUnitSource(const QString& unitName, const QString& position, int& n0);

    TfsILParser& owner_;
    const TfsGrammar& g_;
    TfsParser& p_;
    TfrxXMLItem& out_;
};

QString TfsILParser::Walker::positionAfterBlanks(int at)
{
    // Both tokenizer positions are saved and restored, so computing a position for a message
    // leaves matching where it was.
    const int pos = p_.Position();
    const int last = p_.LastPosition();
    p_.SetPosition(at);
    p_.SkipBlanks();
    const QString text = p_.PositionText();
    p_.SetPosition(pos);
    p_.SetLastPosition(last);
    return text;
}

void TfsILParser::Walker::recordError(const TfsGrammarElement& e, int p0)
{
    // Only the first named error is kept. Later failures met while backtracking do not overwrite
    // it, and elements without err record nothing.
    if (!e.hasErr || !errorMsg.isEmpty())
        return;
    errorMsg = e.errMessage;
    errorPos = positionAfterBlanks(p0);
    discardable = e.term;
}

bool TfsILParser::Walker::match(int index, bool isRule)
{
    if (fatal)
        return false;
    // Nested unit parsers count their depth on the outermost parser, so nesting through units
    // shares one limit.
    int& depth = owner_.outer_ ? owner_.outer_->depth_ : owner_.depth_;
    if (depth >= kMaxMatchDepth) {
        setFatal(ScriptMessages().NestingTooDeep, positionAfterBlanks(p_.Position()));
        return false;
    }
    // Both limits are checked before the guard is made, so a refused call leaves the depth
    // unchanged.
    if (++matches > matchBudget) {
        setFatal(ScriptMessages().ProgramTooComplex, positionAfterBlanks(p_.Position()));
        return false;
    }
    // The guard lowers the depth again on every way out, including exceptions.
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(depth) { ++d; }
        ~DepthGuard() { --d; }
    } guard(depth);

    const TfsGrammarElement& e = g_.Element(index);
    const int p0 = p_.Position();
    // n0 is the number of output items before this element, so a failure can cut the output back
    // to this point.
    const int n0 = out_.Count();
    bool matched = false;
    bool token = false;
    QString tokenText;

    if (isRule) {
        matched = true;
    } else {
        switch (e.kind) {
        case Kind::Char: {
            // Most character tests fail; compare before making a text of it.
            if (!e.noSkip)
                p_.SkipBlanks();
            const int at = p_.Position();
            // A char element with text compares only the first character before reading a token.
            // On a mismatch tokenText stays empty, which fails the match below.
            if (e.hasText && p_.CharAt(at) != e.text[0]) {
                token = true;
                break;
            }
            // The whole punctuation token read here is then compared with the whole of e.text
            // below.
            tokenText = p_.ReadPunctuation();
            token = true;
            break;
        }
        case Kind::Keyword:
            tokenText = p_.ReadWord();
            token = true;
            break;
        case Kind::Ident:
            tokenText = p_.ReadIdentifier();
            token = true;
            break;
        case Kind::Number:
            tokenText = p_.ReadNumber();
            token = true;
            break;
        case Kind::String:
            tokenText = p_.ReadString();
            token = true;
            break;
        case Kind::FrString: {
            // The bracket text becomes a Get call designator whose argument is the text wrapped in
            // single quotes as a string literal. All positions are taken after the read.
            tokenText = p_.ReadBracketText();
            const QString s = p_.PositionText();
            TfrxXMLItem& dsgn = ScriptXml::Add(out_, "dsgn", posAttr(s));
            ScriptXml::Add(dsgn, "node", leafAttrs(QStringLiteral("Get"), s));
            TfrxXMLItem& expr = ScriptXml::Add(dsgn, "expr", posAttr(s));
            ScriptXml::Add(expr, "string", leafAttrs(u'\'' + tokenText + u'\'', s));
            token = true;
            break;
        }
        case Kind::Eol:
            matched = p_.MatchLineEnd();
            break;
        case Kind::Sequence:
            matched = true;
            break;
        case Kind::Switch:
        case Kind::OptionalSwitch:
            // The children are tried in order and the first that matches wins; each failed child
            // rewinds its own position. An OptionalSwitch with no match still succeeds without
            // consuming text, unless a fatal error occurred.
            for (int child : e.children)
                if (match(child, false))
                    return true;
            if (e.kind == Kind::OptionalSwitch && !fatal)
                return true;
            recordError(e, p0);
            return false;
        case Kind::Loop:
        case Kind::OptionalLoop:
            return matchLoop(e, p0);
        case Kind::Optional:
            // The children are matched in turn. At the first failure the position goes back to p0,
            // and the optional part succeeds unless a fatal error occurred.
            for (int child : e.children) {
                if (!match(child, false)) {
                    p_.SetPosition(p0);
                    break;
                }
            }
            return !fatal;
        case Kind::RuleRef:
            // An unresolved reference raises InvalidLanguage, which BuildIntermediate turns into
            // an error message.
            if (e.rule < 0)
                throw Exception(ScriptMessages().InvalidLanguage);
            matched = match(e.rule, true);
            break;
        case Kind::Rule:
            matched = true;
            break;
        }
    }

    if (token) {
        // A token matches only when it is non-empty and, if the element has text, equal to it. The
        // comparison ignores case unless the tokenizer is case sensitive. Because e.text is stored
        // in lower case, a case-sensitive grammar matches only lower-case source text.
        matched = !tokenText.isEmpty()
            && (!e.hasText
                || (p_.CaseSensitive ? tokenText == e.text : tokenText.compare(e.text, Qt::CaseInsensitive) == 0));
    }

    if (matched) {
        // A non-rule element forms its node at once, around only the items added since n0, and its
        // children's output follows the node. A rule forms its node at the end, around all the
        // output of its children, or drops that output when it fails.
        if (!isRule && !e.node.isEmpty())
            applyNode(e, p0, n0, true);
        // The added leaf carries addtext when it is given and the matched token text otherwise.
        if (e.hasAdd)
            ScriptXml::Add(out_, e.add, leafAttrs(e.hasAddText ? e.addText : tokenText, p_.PositionText()));
        for (int child : e.children) {
            if (!match(child, false)) {
                matched = false;
                break;
            }
        }
    }
    if (!matched) {
        recordError(e, p0);
        // Rewinding to p0 lets the caller try its next alternative from the same place.
        p_.SetPosition(p0);
    }
    if (isRule && !e.node.isEmpty())
        applyNode(e, p0, n0, matched);
    return matched;
}

bool TfsILParser::Walker::matchLoop(const TfsGrammarElement& e, int p0)
{
    // Each round matches all children in turn. With a one-character text, for example a comma,
    // each round must be followed by that separator to continue, and the position goes back to
    // before the blanks when it is absent. Without text, the loop stops on a failed round or on a
    // round that consumed nothing; the second case keeps an empty match from looping forever.
    int rounds = 0;
    bool lastRound = true;
    int p2 = p0;
    while (true) {
        ++rounds;
        const int p1 = p_.Position();
        lastRound = true;
        for (int child : e.children) {
            if (!match(child, false)) {
                lastRound = false;
                break;
            }
        }
        p2 = p_.Position();
        if (lastRound && e.hasText) {
            p_.SkipBlanks();
            if (e.text.size() != 1 || p_.CharAt(p_.Position()) != e.text[0] || p_.ReadPunctuation().isEmpty()) {
                p_.SetPosition(p2);
                break;
            }
            continue;
        }
        if (!lastRound || p_.Position() == p1)
            break;
    }
    if (fatal)
        return false;
    bool success = lastRound;
    // A loop that completed at least one round before stopping succeeds. The error from its
    // failing last round is cleared when the loop has skip="1" or the error came from a term
    // element.
    if (rounds > 1) {
        if (e.skipErrors || discardable) {
            errorMsg.clear();
            errorPos.clear();
            discardable = false;
        }
        p_.SetPosition(p2);
        success = true;
    }
    // An OptionalLoop whose first round failed succeeds empty at its start.
    if (!success && e.kind == Kind::OptionalLoop) {
        p_.SetPosition(p0);
        return true;
    }
    return success;
}

void TfsILParser::Walker::applyNode(const TfsGrammarElement& e, int p0, int n0, bool success)
{
    if (!success) {
        // The failed rule's output is removed from n0 onward, so later alternatives start from
        // clean output.
        out_.RemoveItems(n0);
        return;
    }
    // A uses node is not wrapped: its leaves are replaced by the units' programs.
    if (e.node == "uses") {
        includeUnits(n0);
        return;
    }
    QByteArray attrs = posAttr(positionAfterBlanks(p0));
    // An expr node also records where the expression ends, as pos1.
    if (e.node == "expr")
        attrs += " pos1=\"" + p_.PositionText().toLatin1() + '"';
    auto node = ScriptXml::Make(e.node, attrs);
    // The items added since n0 move into the node, and the node takes their place at the end of
    // the output.
    out_.MoveItems(n0, *node);
    out_.AddItem(std::move(node));
}

void TfsILParser::Walker::includeUnits(int n0)
{
    // The leaves are taken from the last one back and each unit goes in at
    // the insertion point, which then moves past it: units end up in the
    // reverse order of mention, as units of this engine always have.
    int leaves = out_.Count() - n0;
    // A fatal error stops the loop, and the leaves not yet taken stay in the output.
    while (leaves-- > 0 && !fatal) {
        std::unique_ptr<TfrxXMLItem> leaf = out_.TakeItem(out_.Count() - 1);
        QString name = ScriptXml::Prop(*leaf, "text");
        const qsizetype first = name.indexOf(u'\'');
        const qsizetype last = name.lastIndexOf(u'\'');
        // A quoted name such as 'lib.pas' becomes lib.pas; a name without a pair of quotes is used
        // as written.
        name = first >= 0 && last > first ? name.mid(first + 1, last - first - 1) : name;
        includeUnitSource(name, ScriptXml::Prop(*leaf, "pos"), n0);
    }
}

bool TfsILParser::Walker::includeUnitSource(const QString& unitName, const QString& position, int& n0)
{
    TfsScript* program = owner_.program_;
    QStringList& included = owner_.includedUnits_;
    auto uses = ScriptXml::Make("uses", "unit=\"" + ScriptXml::EncodeValue(unitName) + '"');
    // The test ignores case. A unit already included still gets an empty uses node, so repeated or
    // circular mentions, such as A using B and B using A, do not compile it again.
    if (!included.contains(unitName, Qt::CaseInsensitive)) {
        included << unitName;
        QString source;
        // When OnGetUnit is set, it supplies the source and no file is searched. Its text gets CR
        // LF line ends like a file would.
        if (program && program->OnGetUnit) {
            program->OnGetUnit(*program, unitName, source);
            source = withCrLf(source);
        } else {
            // Without a program, only the bare unit name is tried, relative to the current
            // directory.
            const QStringList path = program ? program->IncludePath : QStringList{QString()};
            const std::function<QString(const QString&)>* checkAccess = nullptr;
            // The nearest script up the parent chain that has OnCheckFileAccess decides on access.
            for (TfsScript* s = program; s && !checkAccess; s = s->Parent())
                if (s->OnCheckFileAccess)
                    checkAccess = &s->OnCheckFileAccess;
            bool found = false;
            for (const QString& entry : path) {
                QString dir = entry;
                if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
                    dir += u'/';
                QString file = dir + unitName;
                // Only files that exist are checked. The handler may return another path to read,
                // or throw, and a throw becomes a fatal error at the uses position.
                if (checkAccess && QFileInfo::exists(file)) {
                    try {
                        file = (*checkAccess)(file);
                    } catch (const Exception& e) {
                        setFatal(e.message(), position);
                        if (program->ErrorUnit.isEmpty())
                            program->ErrorUnit = unitName;
                        return false;
                    }
                }
                bool ok = false;
                const QString text = readUnitFile(file, ok);
                if (ok) {
                    source = text;
                    found = true;
                    break;
                }
            }
            if (!found) {
                // The unit was found neither by the handler nor in any entry of the path.
                setFatal(FormatMessage(ScriptMessages().UnitNotFound, unitName), position);
                if (program && program->ErrorUnit.isEmpty())
                    program->ErrorUnit = unitName;
                return false;
            }
        }

        TfsILParser nested(program);
        // The nested parser points at the outermost parser, so depth is counted in one place
        // however deep units nest.
        nested.outer_ = owner_.outer_ ? owner_.outer_ : &owner_;
        nested.grammar_ = owner_.grammar_;
        nested.language_ = owner_.language_;
        owner_.grammar_->Configure(*nested.parser_, program && program->ExtendedCharset);
        // The nested parser starts from the list of included units and returns it grown. The list
        // is copied back after the nested build, so units pulled in by this unit are not compiled
        // again.
        nested.includedUnits_ = included;
        nested.unitName_ = unitName;
        // The nested build puts its error into the program. That error is raised again here as
        // fatal so the outer walk stops. ErrorUnit is set only when it is empty, so the innermost
        // failing unit, which sets it first, is the one named.
        if (!nested.BuildIntermediate(source)) {
            const QString message = program ? program->ErrorMsg : QString();
            const QString pos = program ? program->ErrorPos : QString();
            setFatal(message, pos);
            if (program && program->ErrorUnit.isEmpty())
                program->ErrorUnit = unitName;
            return false;
        }
        included = nested.includedUnits_;
        // The unit's program moves over whole: the nested compilation ends here.
        TfrxXMLItem& unitProgram = ScriptXml::Add(*uses, nested.il_.Root().Name(), nested.il_.Root().Text());
        nested.il_.Root().MoveItems(0, unitProgram);
    }
    // n0 advances so that the next unit taken goes in after this one.
    out_.InsertItem(n0++, std::move(uses));
    return true;
}

TfsILParser::TfsILParser(TfsScript* program) : program_(program), parser_(std::make_unique<TfsParser>()) {}

TfsILParser::~TfsILParser() = default;

void TfsILParser::LoadGrammar(const QString& language)
{
    grammar_ = CompiledGrammar(language);
    language_ = language;
    // Selecting a grammar also reconfigures this parser's tokenizer for it.
    grammar_->Configure(*parser_, program_ && program_->ExtendedCharset);
}

bool TfsILParser::DeclareVars() const
{
    // Without a grammar the answer is true.
    return grammar_ ? grammar_->DeclareVars() : true;
}

bool TfsILParser::BuildIntermediate(const QString& text)
{
    auto root = ScriptXml::Make("program");
    QString errorMsg;
    QString errorPos;
    bool matched = false;
    try {
        // The text is set before the size test so that PositionText can report the position just
        // past the limit.
        parser_->SetSourceText(text);
        if (text.size() > kMaxSourceLength) {
            if (program_) {
                program_->ErrorMsg = ScriptMessages().ProgramTooLarge;
                program_->ErrorPos = parser_->PositionText(kMaxSourceLength + 1);
            }
            il_.Clear();
            return false;
        }
        int start = 1;
        // A #language directive is recognised only at the very start, in any case, and only when
        // the character after it is not a letter or digit. For example, "#language PascalScript"
        // selects the text between the directive and the line end, trimmed.
        if (text.startsWith(u'#') && QStringView(text).mid(1, 8).compare(u"language", Qt::CaseInsensitive) == 0
            && (text.size() == 9 || !parser_->CharAt(10).isLetterOrNumber())) {
            qsizetype end = text.indexOf(u'\r');
            const qsizetype lf = text.indexOf(u'\n');
            // The line ends at its first CR or LF, whichever comes first.
            if (end < 0 || (lf >= 0 && lf < end))
                end = lf;
            const QString name = text.mid(9, end < 0 ? -1 : end - 9).trimmed();
            try {
                LoadGrammar(name);
            } catch (const Exception& e) {
                if (program_) {
                    program_->ErrorMsg = e.message();
                    program_->ErrorPos = QStringLiteral("1:1");
                }
                return false;
            }
            // Loading the grammar reconfigured the tokenizer, so the source is handed to it again
            // before the walk.
            parser_->SetSourceText(text);
            // start is the 1-based position after the directive's line end; CR LF takes one more
            // character. For "#language X\r\nbegin", the CR is at index 11, so start is 14, the
            // 'b'. A text with only the directive starts past its end.
            if (end < 0)
                start = int(text.size()) + 1;
            else
                start = int(end) + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 3 : 2);
        }
        if (!grammar_)
            throw Exception(ScriptMessages().InvalidLanguage);
        parser_->SetPosition(start);

        Walker walker(*this, *root);
        if (grammar_->ProgramRule() < 0)
            throw Exception(ScriptMessages().InvalidLanguage);
        // A nested unit's walker gets a budget from its own text length.
        walker.matchBudget = std::max(kMatchesAtLeast, kMatchesPerCharacter * text.size());
        matched = walker.MatchRule(grammar_->ProgramRule());
        errorMsg = walker.errorMsg;
        errorPos = walker.errorPos;
        // Trailing text is examined only when the grammar names a message for it.
        if (matched && errorMsg.isEmpty() && !grammar_->TrailingTextError().isEmpty()) {
            // Text the program rule did not take would otherwise never run,
            // without a word to whoever wrote it.
            parser_->SkipBlanks();
            // Positions count from 1, so a position at or below the length means characters are
            // left.
            if (parser_->Position() <= parser_->Length()) {
                errorMsg = grammar_->TrailingTextError();
                errorPos = parser_->PositionText();
            }
        }
    } catch (const Exception& e) {
        // Exceptions such as InvalidLanguage become ordinary errors at the tokenizer's current
        // position.
        errorMsg = e.message();
        errorPos = parser_->PositionText();
        matched = false;
    }

    // A match that still carries a recorded error fails. An error stays unless a loop discarded
    // it, even when a later alternative succeeded.
    const bool ok = matched && errorMsg.isEmpty();
    if (ok) {
        // The grammar's types go in as the last child of the program root.
        root->AddItem(grammar_->Types().Clone());
        il_.Clear();
        il_.Root().SetName(root->Name());
        root->MoveItems(0, il_.Root());
    } else {
        // On failure il_ is left empty, so no partial program remains.
        il_.Clear();
    }
    if (program_) {
        // A success clears any earlier error in the program.
        program_->ErrorMsg = ok ? QString() : errorMsg;
        program_->ErrorPos = ok ? QString() : errorPos;
        // Every rule that can fail in the built-in grammars names its error; a
        // silent failure means the grammar itself is at fault.
        if (!ok && program_->ErrorMsg.isEmpty()) {
            program_->ErrorMsg = ScriptMessages().InvalidLanguage;
            program_->ErrorPos = parser_->PositionText();
        }
    }
    return ok;
}
