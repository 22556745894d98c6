/*
 * Turns a grammar's XML text into a TfsGrammar. Parse loads the document, gathers the parser
 * settings, keywords and error messages, and flattens each top-level rule into elements_ through
 * the recursive addElement. It then resolves rule references to element indices. Elements point to
 * their children and rules by index only. Configure later replays the stored settings onto a
 * TfsParser so that the tokenizer fits the language.
 */
#include "script/grammar.h"

#include "script/tokenizer.h"
#include "script/script_xml.h"

namespace {

using Kind = TfsGrammarElement::Kind;

Kind kindOf(const QString& lowerName)
{
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("char"), Kind::Char},
        {QStringLiteral("keyword"), Kind::Keyword},
        {QStringLiteral("ident"), Kind::Ident},
        {QStringLiteral("number"), Kind::Number},
        {QStringLiteral("string"), Kind::String},
        {QStringLiteral("frstring"), Kind::FrString},
        {QStringLiteral("eol"), Kind::Eol},
        {QStringLiteral("sequence"), Kind::Sequence},
        {QStringLiteral("switch"), Kind::Switch},
        {QStringLiteral("optionalswitch"), Kind::OptionalSwitch},
        {QStringLiteral("loop"), Kind::Loop},
        {QStringLiteral("optionalloop"), Kind::OptionalLoop},
        {QStringLiteral("optional"), Kind::Optional},
    };
    // Any name missing from the table is taken as a reference to a rule of that name. A misspelt
    // kind therefore becomes a RuleRef that resolves to -1 if no such rule exists.
    return kinds.value(lowerName, Kind::RuleRef);
}

} // namespace

std::shared_ptr<const TfsGrammar> TfsGrammar::Parse(const QString& text)
{
    TfrxXMLDocument doc;
    ScriptXml::LoadFromText(doc, text);
    const TfrxXMLItem& root = doc.Root();

    auto grammar = std::make_shared<TfsGrammar>();
    grammar->language_ = ScriptXml::Prop(root, "text");
    grammar->types_ = ScriptXml::Make("types");

    // This empty item stands in for a missing errors section, so message lookups need no null
    // checks.
    static const TfrxXMLItem noErrors;
    const TfrxXMLItem* parserItem = ScriptXml::Child(root, "parser");
    const TfrxXMLItem* errors = parserItem ? ScriptXml::Child(*parserItem, "errors") : nullptr;
    if (!errors)
        errors = &noErrors;
    if (parserItem) {
        for (int i = 0; i < parserItem->Count(); ++i) {
            const TfrxXMLItem& setting = parserItem->Items(i);
            const QString key = QString::fromUtf8(setting.Name()).toLower();
            if (key == u"keywords") {
                for (int k = 0; k < setting.Count(); ++k)
                    grammar->keywords_ << QString::fromUtf8(setting.Items(k).Name());
            } else if (key == u"trailingtext") {
                // The setting's text names an entry in errors, and that entry's text is the
                // message. If the entry is missing, the message stays empty, and the trailing-text
                // check stays off.
                const TfrxXMLItem* message = ScriptXml::Child(*errors, setting.Prop("text"));
                if (message)
                    grammar->trailingTextError_ = ScriptXml::Prop(*message, "text");
            } else if (key != u"errors") {
                // All other settings are kept in their written order for Configure, and the errors
                // section itself is skipped. Only the exact text "0" turns declareVars_ off.
                grammar->settings_.emplace_back(key, ScriptXml::Prop(setting, "text"));
                if (key == u"declarevars" && ScriptXml::Prop(setting, "text") == u"0")
                    grammar->declareVars_ = false;
            }
        }
    }

    // Rules first, so that references can be resolved while reading.
    for (int i = 0; i < root.Count(); ++i) {
        const QString name = QString::fromUtf8(root.Items(i).Name()).toLower();
        if (name == u"parser")
            continue;
        if (name == u"types") {
            // A types child replaces the empty default. If there are several, the last one wins.
            grammar->types_ = root.Items(i).Clone();
            continue;
        }
        // First pass: every rule name is registered with -1, so a reference to a rule written
        // later can still be resolved. A repeated name keeps a single entry.
        if (!grammar->rules_.contains(name))
            grammar->rules_.insert(name, -1);
    }
    grammar->elements_.reserve(size_t(root.Count()) * 8);
    for (int i = 0; i < root.Count(); ++i) {
        const TfrxXMLItem& item = root.Items(i);
        const QString name = QString::fromUtf8(item.Name()).toLower();
        // Second pass: a name whose entry is no longer -1 was already built. Only the first rule
        // with a given name becomes elements, and its duplicates are ignored.
        if (name == u"parser" || name == u"types" || grammar->rules_.value(name) != -1)
            continue;
        grammar->rules_[name] = grammar->addElement(item, true, *errors);
    }
    // References are resolved only after every rule exists, so a rule may refer to a later rule or
    // to itself. An unknown name keeps -1, and the walker raises InvalidLanguage when it reaches
    // it.
    for (auto& element : grammar->elements_)
        if (element.kind == Kind::RuleRef)
            element.rule = grammar->rules_.value(element.name.toLower(), -1);
    // This stays -1 when there is no rule named program.
    grammar->programRule_ = grammar->rules_.value(QStringLiteral("program"), -1);
    return grammar;
}

// Elements are stored in pre-order: an element's index comes before those of its descendants. The
// children are attached by index after the recursion, because push_back may reallocate and would
// invalidate a reference to e.
int TfsGrammar::addElement(const TfrxXMLItem& item, bool isRule, const TfrxXMLItem& errors)
{
    TfsGrammarElement e;
    e.name = QString::fromUtf8(item.Name());
    // Top-level items are always rules, whatever their name; only nested items get their kind from
    // the table.
    e.kind = isRule ? Kind::Rule : kindOf(e.name.toLower());
    const QString text = ScriptXml::Prop(item, "text");
    // hasText records whether the attribute was present and non-empty; the text itself is stored
    // in lower case for matching.
    e.hasText = !text.isEmpty();
    e.text = text.toLower();
    e.node = ScriptXml::Prop(item, "node").toLower().toUtf8();
    e.add = item.Prop("add");
    e.hasAdd = !e.add.isEmpty();
    // hasAddText depends on presence alone, so an empty addtext still replaces the token text in
    // the added leaf.
    e.hasAddText = ScriptXml::HasProp(item, "addtext");
    e.addText = ScriptXml::Prop(item, "addtext");
    const QByteArray err = item.Prop("err");
    if (!err.isEmpty()) {
        const TfrxXMLItem* message = ScriptXml::Child(errors, err);
        // An err attribute that names no message leaves hasErr false, so the element records no
        // error.
        e.errMessage = message ? ScriptXml::Prop(*message, "text") : QString();
        e.hasErr = !e.errMessage.isEmpty();
    }
    e.term = ScriptXml::Prop(item, "term") == u"1";
    const QString skip = ScriptXml::Prop(item, "skip");
    // Only "0" and "1" mean anything here; any other value leaves both flags false.
    e.noSkip = skip == u"0";
    e.skipErrors = skip == u"1";

    const int index = int(elements_.size());
    elements_.push_back(std::move(e));
    std::vector<int> children;
    children.reserve(size_t(item.Count()));
    for (int i = 0; i < item.Count(); ++i)
        children.push_back(addElement(item.Items(i), false, errors));
    elements_[size_t(index)].children = std::move(children);
    return index;
}

void TfsGrammar::Configure(TfsParser& parser, bool extendedCharset) const
{
    // Settings are reset first, so values from a grammar configured earlier do not carry over.
    parser.ResetSettings();
    // Settings are applied in the grammar's order, and unknown keys are ignored. skipeol is on
    // unless it is "0", while specstrchar and casesensitive are on only for "1".
    for (const auto& [key, value] : settings_) {
        if (key == u"commentline1")
            parser.CommentLine1 = value;
        else if (key == u"commentline2")
            parser.CommentLine2 = value;
        else if (key == u"commentblock1")
            parser.CommentBlock1 = value;
        else if (key == u"commentblock2")
            parser.CommentBlock2 = value;
        else if (key == u"stringquotes")
            parser.StringQuotes = value;
        else if (key == u"hexsequence")
            parser.HexSequence = value;
        else if (key == u"identchars")
            parser.SetIdentChars(value);
        else if (key == u"specstrchar")
            parser.SpecStrChar = value == u"1";
        else if (key == u"skipeol")
            parser.SkipEOL = value != u"0";
        else if (key == u"skipchar")
            parser.SkipChar = value;
        else if (key == u"casesensitive")
            parser.CaseSensitive = value == u"1";
    }
    for (const QString& word : keywords_)
        parser.AddKeyword(word);
    // The extended charset choice comes from the caller and is applied after the grammar's own
    // settings.
    parser.SetExtendedCharset(extendedCharset);
}
