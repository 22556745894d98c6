// Stage 2 of compilation: turns the intermediate program into symbols,
// statement lists, expressions and designators, with every compile-time
// check that the grammar does not make.
#pragma once

#include "script/custom_variable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TfsDesignator;
class TfsExpression;
class TfsILParser;
class TfsParser;
class TfsProcVariable;
class TfsScript;
class TfsSetExpression;
class TfsStatement;
class TfrxXMLItem;

class TfsProgramBuilder {
public:
    explicit TfsProgramBuilder(TfsILParser& parser);
    ~TfsProgramBuilder();

    // Builds the parser's intermediate program into its script. The outcome
    // is in the script's ErrorMsg, ErrorPos and ErrorUnit; never raises.
    bool BuildProgramTree();
    // One expression of an intermediate `expr` element, for compile-time use.
    std::unique_ptr<TfsExpression> BuildExpression(const TfrxXMLItem& item, TfsScript* program);

private:
    enum class Mode { Plain, New, Delete };

    void buildProgram(const TfrxXMLItem& root, TfsScript* program);
    void declareProcedures(const TfrxXMLItem& parent, TfsScript* program);
    void declareProcedure(const TfrxXMLItem& item, TfsScript* program);
    void buildStatement(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list);
    void buildList(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list);
    void buildAssignment(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list);
    void buildFor(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list, bool vb);
    void buildWith(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list);
    void buildUses(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list);
    void buildConst(const TfrxXMLItem& item, TfsScript* program);
    void declareVariables(const TfrxXMLItem& item, TfsScript* program, TfsStatement* list, TfsProcVariable* proc,
                          bool byRef);
    std::unique_ptr<TfsDesignator> buildDesignator(const TfrxXMLItem& item, TfsScript* program, Mode mode);
    // A designator inside `with` on a Variant, resolved when it is first used.
    std::unique_ptr<TfsDesignator> deferredDesignator(const TfrxXMLItem& item, TfsScript* program,
                                                      const QString& withVariable);
    std::unique_ptr<TfsSetExpression> buildSet(const TfrxXMLItem& item, TfsScript* program);
    TfsCustomVariable* findIdentifier(const QString& name, TfsScript* program);
    TfsVarType resolveTypeName(QString& name, TfsScript* program);
    void checkTypes(TfsVarType target, const QString& targetType, const TfsExpression& source, TfsScript* program);
    void checkArguments(TfsDesignator& designator, TfsScript* program);
    Variant evaluate(const TfrxXMLItem& item, TfsScript* program);
    // The value of an initialiser evaluated while compiling, type-checked
    // against what it initialises (the error at the `init` element).
    Variant evaluateInitialiser(const TfrxXMLItem& expr, const TfrxXMLItem& init, TfsVarType target,
                                const QString& targetType, TfsScript* program);
    QString sourceText(const TfrxXMLItem& item) const;
    void setPos(const TfrxXMLItem& item);

    TfsILParser& parser_;
    TfsScript* main_;
    const TfrxXMLItem* root_ = nullptr;
    std::vector<TfsCustomVariable*> withList_;
    QString unitName_;
    QString errorPos_;
    bool declareVars_ = true;
    bool breakEndsCase_ = false;
    std::unique_ptr<TfsParser> text_;
};
