#include "script/grammar.h"

#include "script/tokenizer.h"
#include "script/xml_document.h"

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
    return kinds.value(lowerName, Kind::RuleRef);
}

} // namespace

std::shared_ptr<const TfsGrammar> TfsGrammar::Parse(const QString& text)
{
    TfsXMLDocument doc;
    doc.LoadFromText(text);
    const TfsXMLItem& root = doc.Root();

    auto grammar = std::make_shared<TfsGrammar>();
    grammar->language_ = root.Prop(QStringLiteral("text"));
    grammar->types_ = std::make_unique<TfsXMLItem>(QStringLiteral("types"));

    static const TfsXMLItem noErrors;
    const TfsXMLItem* parserItem = root.FindItem(QStringLiteral("parser"));
    const TfsXMLItem* errors = parserItem ? parserItem->FindItem(QStringLiteral("errors")) : nullptr;
    if (!errors)
        errors = &noErrors;
    if (parserItem) {
        for (int i = 0; i < parserItem->Count(); ++i) {
            const TfsXMLItem* setting = parserItem->Item(i);
            const QString key = setting->Name().toLower();
            if (key == u"keywords") {
                for (int k = 0; k < setting->Count(); ++k)
                    grammar->keywords_ << setting->Item(k)->Name();
            } else if (key == u"trailingtext") {
                const TfsXMLItem* message = errors->FindItem(setting->Prop(QStringLiteral("text")));
                if (message)
                    grammar->trailingTextError_ = message->Prop(QStringLiteral("text"));
            } else if (key != u"errors") {
                grammar->settings_.emplace_back(key, setting->Prop(QStringLiteral("text")));
                if (key == u"declarevars" && setting->Prop(QStringLiteral("text")) == u"0")
                    grammar->declareVars_ = false;
            }
        }
    }

    // Rules first, so that references can be resolved while reading.
    for (int i = 0; i < root.Count(); ++i) {
        const QString name = root.Item(i)->Name().toLower();
        if (name == u"parser")
            continue;
        if (name == u"types") {
            grammar->types_ = root.Item(i)->Clone();
            continue;
        }
        if (!grammar->rules_.contains(name))
            grammar->rules_.insert(name, -1);
    }
    grammar->elements_.reserve(size_t(root.Count()) * 8);
    for (int i = 0; i < root.Count(); ++i) {
        const TfsXMLItem* item = root.Item(i);
        const QString name = item->Name().toLower();
        if (name == u"parser" || name == u"types" || grammar->rules_.value(name) != -1)
            continue;
        grammar->rules_[name] = grammar->addElement(*item, true, *errors);
    }
    for (auto& element : grammar->elements_)
        if (element.kind == Kind::RuleRef)
            element.rule = grammar->rules_.value(element.name.toLower(), -1);
    grammar->programRule_ = grammar->rules_.value(QStringLiteral("program"), -1);
    return grammar;
}

int TfsGrammar::addElement(const TfsXMLItem& item, bool isRule, const TfsXMLItem& errors)
{
    TfsGrammarElement e;
    e.name = item.Name();
    e.kind = isRule ? Kind::Rule : kindOf(item.Name().toLower());
    const QString text = item.Prop(QStringLiteral("text"));
    e.hasText = !text.isEmpty();
    e.text = text.toLower();
    e.node = item.Prop(QStringLiteral("node")).toLower();
    e.add = item.Prop(QStringLiteral("add"));
    e.hasAdd = !e.add.isEmpty();
    e.hasAddText = item.HasProp(QStringLiteral("addtext"));
    e.addText = item.Prop(QStringLiteral("addtext"));
    const QString err = item.Prop(QStringLiteral("err"));
    if (!err.isEmpty()) {
        const TfsXMLItem* message = errors.FindItem(err);
        e.errMessage = message ? message->Prop(QStringLiteral("text")) : QString();
        e.hasErr = !e.errMessage.isEmpty();
    }
    e.term = item.Prop(QStringLiteral("term")) == u"1";
    const QString skip = item.Prop(QStringLiteral("skip"));
    e.noSkip = skip == u"0";
    e.skipErrors = skip == u"1";

    const int index = int(elements_.size());
    elements_.push_back(std::move(e));
    std::vector<int> children;
    children.reserve(size_t(item.Count()));
    for (int i = 0; i < item.Count(); ++i)
        children.push_back(addElement(*item.Item(i), false, errors));
    elements_[size_t(index)].children = std::move(children);
    return index;
}

void TfsGrammar::Configure(TfsParser& parser, bool extendedCharset) const
{
    parser.ResetSettings();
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
    parser.SetExtendedCharset(extendedCharset);
}
