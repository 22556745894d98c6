// Expression trees: operands, designators and operators built from the flat
// operator/operand sequence of the intermediate program, typed once at
// compile time and evaluated on Variant values.
#pragma once

#include "script/custom_variable.h"
#include "script/variant_ops.h"

#include <memory>

class ClassInfo;
class TfsDesignator;
class TfsScript;
class TfsSetExpression;

// A chain of operators of one level (a + b + c + ...) is a tree that leans
// left as deep as the chain is long, and a script may hold a chain of any
// length. Reading, typing and freeing a tree therefore go down the left side
// in a loop and recurse only into right operands, whose depth the grammar's
// nesting limit bounds.
class TfsExpressionNode : public TfsCustomVariable {
public:
    TfsExpressionNode(TfsVarType typ, int priority);
    ~TfsExpressionNode() override;

    TfsExpressionNode* Parent = nullptr;
    std::unique_ptr<TfsExpressionNode> Left;
    std::unique_ptr<TfsExpressionNode> Right;
    int Priority;
    QString SourcePosition;

    // Attaches a child into the first free slot (left, then right).
    bool AddNode(std::unique_ptr<TfsExpressionNode> node);
    // Operands have priority 0, every operator (the root and brackets included) more.
    bool IsOperator() const { return Priority > 0; }
    // The operand's value in place when reading it has no effect (a constant,
    // a plain variable or parameter), else nullptr.
    const Variant* Peek() const { return plainSource_ ? plainSource_->StoredIfPlain() : nullptr; }
    // Nothing in the subtree has an effect (operands are constants, plain
    // variables and parameters; operators are arithmetic or comparisons), so
    // it may be tried in integers first and read as Variants after all.
    bool Pure = false;
    // The value in 32-bit integers when every operand holds an Integer and
    // every step gives one (as the Variant operators would); false otherwise.
    bool TryInt(int32_t& out) const;

protected:
    TfsCustomVariable* plainSource_ = nullptr;
};

// A constant.
class TfsOperandNode : public TfsExpressionNode {
public:
    explicit TfsOperandNode(const Variant& value);
    Variant ReadValue() override { return value_; }
};

class TfsDesignatorNode : public TfsOperandNode {
public:
    explicit TfsDesignatorNode(std::unique_ptr<TfsDesignator> designator);
    ~TfsDesignatorNode() override;

    std::unique_ptr<TfsDesignator> Designator;
    // The variable itself when the designator is a plain variable: read
    // without walking the designator.
    TfsCustomVariable* Var = nullptr;

    Variant ReadValue() override;
    void WriteValue(const Variant& value) override;
};

class TfsSetNode : public TfsOperandNode {
public:
    explicit TfsSetNode(std::unique_ptr<TfsSetExpression> set);
    ~TfsSetNode() override;

    std::unique_ptr<TfsSetExpression> SetExpression;
    Variant ReadValue() override;
};

class TfsOperatorNode : public TfsExpressionNode {
public:
    TfsOperatorNode(TfsOperatorCode op, int priority);

    TfsOperatorCode Op;
    // `strcat`: ranks and types as `+`, joins texts when it runs.
    bool StrCat = false;
    bool ShortCircuit = false;
    // For `is`: the class named on the right.
    const ClassInfo* IsClass = nullptr;

    Variant ReadValue() override;
    // For a pure comparison: the outcome in integers, as TryInt.
    bool TryCompare(bool& out) const;
    // TryInt of an operator: down the left side in a loop, as ReadValue.
    bool TryIntChain(int32_t& out) const;

private:
    // The operator's value once its left operand has been read. `left` is
    // either the caller's own copy or a stored value that nothing run here
    // can change (the right operand is then null or itself plain).
    Variant apply(const Variant& left);
};

// The operator of an intermediate `op` text, or nullptr for an unknown one.
std::unique_ptr<TfsOperatorNode> CreateOperatorNode(const QString& text);

class TfsExpression : public TfsCustomVariable {
public:
    explicit TfsExpression(TfsScript* script);
    ~TfsExpression() override;

    TfsScript* Script;
    QString Source;       // the text of the expression as written
    QString SourcePosition;

    // Building, in the order of the intermediate elements. Each raises
    // Exception for a sequence that is not an expression.
    void AddConstWithType(const Variant& value);
    void AddDesignator(std::unique_ptr<TfsDesignator> designator);
    void AddSet(std::unique_ptr<TfsSetExpression> set);
    void AddSubExpression(std::unique_ptr<TfsExpression> inner);
    void AddOperator(std::unique_ptr<TfsOperatorNode> op, const QString& position);
    // Types the tree; raises Exception "Incompatible types" at the first
    // operator whose operands do not go together (its position in ErrorAt).
    void FinishExpression();
    QString ErrorAt;

    TfsExpressionNode* Root() const { return root_.get(); }
    // The whole expression when it is one operand (a plain variable: the
    // variable itself), else nullptr.
    TfsCustomVariable* SingleSymbol() const;
    // The designator when the expression is exactly one, else nullptr.
    TfsDesignator* SingleDesignator() const;
    // The tree is replaced by `node`, which must come out of it.
    void ReplaceRoot(std::unique_ptr<TfsExpressionNode> node);

    Variant ReadValue() override { return root_->ReadValue(); }
    void WriteValue(const Variant& value) override;
    // Whether the value is True, as VariantIsTrue(ReadValue()).
    bool IsTrue();

private:
    void attachOperand(std::unique_ptr<TfsExpressionNode> node);
    void typeNode(TfsExpressionNode* node);
    void typeOperator(TfsOperatorNode* op);

    std::unique_ptr<TfsExpressionNode> root_;
    TfsExpressionNode* current_;
};

// `[a, b..c]`: the element expressions with a null slot between the bounds of a range.
class TfsSetExpression : public TfsCustomVariable {
public:
    TfsSetExpression();
    ~TfsSetExpression() override;

    std::vector<std::unique_ptr<TfsExpression>> Elements;
    // Membership without building the array value.
    bool Contains(const Variant& value) const;
    Variant ReadValue() override;
};

// Whether a value of kind `source` may be stored where `target` is expected.
bool TypesCompatible(const TfsScript* script, TfsVarType target, const QString& targetType, TfsVarType source,
                     const QString& sourceType);
// The kind name compatibility messages use ("Integer", "Extended", a class name...).
QString KindName(TfsVarType typ, const QString& typeName);
