// The grammar-driven compiler, stage 1: walks a language grammar over the
// source text and writes the intermediate program (an XML tree of constructs).
#pragma once

#include "script/script_xml.h"

#include <QString>
#include <QStringList>

#include <memory>

class TfsGrammar;
class TfsParser;
class TfsScript;

// The intermediate program: a document of the system's XML model, with the
// text form that tools print and tests read.
class TfsILDocument : public TfrxXMLDocument {
public:
    QString SaveToText(bool autoIndent = true) const { return ScriptXml::SaveToText(Root(), autoIndent); }
    // Empty, the root's name included: no program at all.
    void Clear()
    {
        TfrxXMLDocument::Clear();
        Root().SetName({});
        Root().SetText({});
    }
};

class TfsILParser {
public:
    explicit TfsILParser(TfsScript* program);
    ~TfsILParser();

    // Raises Exception for an unknown language or a grammar text that cannot be read.
    void LoadGrammar(const QString& language);
    // Stage 1. Leaves the program's error message and position set to the
    // result (both empty on success); never raises.
    bool BuildIntermediate(const QString& text);

    TfsILDocument& ILDocument() { return il_; }
    const QString& Language() const { return language_; }
    bool DeclareVars() const;
    TfsScript* Program() const { return program_; }
    // Units already included into this compilation (shared with nested units).
    QStringList& IncludedUnits() { return includedUnits_; }
    const QString& UnitName() const { return unitName_; }
    void SetUnitName(const QString& name) { unitName_ = name; }

private:
    class Walker;
    friend class Walker;

    TfsScript* program_;
    TfsILParser* outer_ = nullptr; // the compilation that includes this unit
    std::shared_ptr<const TfsGrammar> grammar_;
    std::unique_ptr<TfsParser> parser_;
    TfsILDocument il_;
    QString language_;
    QString unitName_;
    QStringList includedUnits_;
    int depth_ = 0; // grammar-walk nesting, counted across included units
};
