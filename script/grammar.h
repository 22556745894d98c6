// A language grammar read from its XML text into a form the grammar walker
// can follow without looking attributes up again on every match.
#pragma once

#include "core/xml/xml_item.h"

#include <QByteArray>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TfsParser;

struct TfsGrammarElement {
    enum class Kind : uint8_t {
        Rule, Char, Keyword, Ident, Number, String, FrString, Eol,
        Sequence, Switch, OptionalSwitch, Loop, OptionalLoop, Optional, RuleRef,
    };

    Kind kind = Kind::Rule;
    bool hasText = false;
    bool hasAdd = false;
    bool hasAddText = false;
    bool hasErr = false;
    bool term = false;       // term="1": a loop may discard the error
    bool noSkip = false;     // skip="0" on char: no blank skipping
    bool skipErrors = false; // skip="1" on loops
    int rule = -1;           // RuleRef: index of the rule, -1 when there is none
    QString text;            // lower case
    QByteArray node;         // lower case: the name of the intermediate element
    QByteArray add;          // the name of the intermediate leaf it adds
    QString addText;
    QString errMessage;
    QString name;            // element name as written (for rule references)
    std::vector<int> children;
};

class TfsGrammar {
public:
    // Reads a grammar text; raises Exception ("Invalid file format") when the
    // text is not one.
    static std::shared_ptr<const TfsGrammar> Parse(const QString& text);

    // Resets the tokenizer and applies this grammar's `parser` settings.
    void Configure(TfsParser& parser, bool extendedCharset) const;

    const QString& Language() const { return language_; }
    bool DeclareVars() const { return declareVars_; }
    // The message for text left after the program, or empty when such text
    // is not examined (a Pascal program ends at its final "end.").
    const QString& TrailingTextError() const { return trailingTextError_; }
    const TfrxXMLItem& Types() const { return *types_; }
    const TfsGrammarElement& Element(int index) const { return elements_[size_t(index)]; }
    // -1 when the grammar has no `program` rule.
    int ProgramRule() const { return programRule_; }

private:
    int addElement(const TfrxXMLItem& item, bool isRule, const TfrxXMLItem& errors);

    QString language_;
    bool declareVars_ = true;
    QString trailingTextError_;
    std::vector<std::pair<QString, QString>> settings_; // lower-case key, text
    QStringList keywords_;
    std::unique_ptr<TfrxXMLItem> types_;
    std::vector<TfsGrammarElement> elements_;
    QHash<QString, int> rules_; // lower-case name -> element index
    int programRule_ = -1;
};
