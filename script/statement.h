// Statements of compiled programs. A statement is also a list: the items of
// its own list are the statements it runs (a body, a then part).
#pragma once

#include "core/variant.h"
#include "script/item_list.h"
#include "script/variant_ops.h"

#include <QString>

#include <memory>

class TfsCustomVariable;
class TfsDesignator;
class TfsExpression;
class TfsScript;
class TfsSetExpression;

class TfsStatement : public TfsItemList {
public:
    TfsStatement(TfsScript* program, const QString& sourcePos, const QString& unitName);

    TfsScript* Program;
    QString SourcePos;
    QString UnitName;

    // Runs the list; statements override it with what they do.
    virtual void Run();
    void RunList();

protected:
    // Line notification; false when the program has been stopped.
    bool notify();
};

class TfsAssignmentStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsAssignmentStmt() override;

    std::unique_ptr<TfsDesignator> Designator;
    std::unique_ptr<TfsExpression> Expression;
    // Resolved once: the variable for a plain variable designator, the
    // single operand of a one-operand expression.
    TfsCustomVariable* Target = nullptr;
    TfsCustomVariable* Source = nullptr;
    // Set for x := e + x (or e * x) run as x += e: e is read first, as written.
    bool SourceFirst = false;
    void Optimize();
    void Run() override;

protected:
    Variant readTarget();
    void writeTarget(Variant&& value);
    Variant readSource();
    // target := target op source.
    void runCompound(TfsOperatorCode op);
};

class TfsAssignPlusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Run() override;
};
class TfsAssignMinusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Run() override;
};
class TfsAssignMulStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Run() override;
};
class TfsAssignDivStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Run() override;
};

class TfsCallStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsCallStmt() override;
    std::unique_ptr<TfsDesignator> Designator;
    QString Modificator;
    void Run() override;
};

class TfsIfStmt : public TfsStatement {
public:
    TfsIfStmt(TfsScript* program, const QString& sourcePos, const QString& unitName);
    ~TfsIfStmt() override;
    std::unique_ptr<TfsExpression> Condition;
    std::unique_ptr<TfsStatement> ElseStmt;
    void Run() override;
};

class TfsCaseSelector : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsCaseSelector() override;
    std::unique_ptr<TfsSetExpression> SetExpression;
    void Run() override { RunList(); }
};

class TfsCaseStmt : public TfsStatement {
public:
    TfsCaseStmt(TfsScript* program, const QString& sourcePos, const QString& unitName);
    ~TfsCaseStmt() override;
    std::unique_ptr<TfsExpression> Condition;
    std::unique_ptr<TfsStatement> ElseStmt;
    // In the C-like languages a break leaves the case statement, not the loop around it.
    bool BreakEndsCase = false;
    void Run() override;
};

class TfsRepeatStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsRepeatStmt() override;
    std::unique_ptr<TfsExpression> Condition;
    bool InverseCondition = false;
    void Run() override;
};

class TfsWhileStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsWhileStmt() override;
    std::unique_ptr<TfsExpression> Condition;
    void Run() override;
};

class TfsForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsForStmt() override;
    TfsCustomVariable* Variable = nullptr;
    std::unique_ptr<TfsExpression> BeginValue;
    std::unique_ptr<TfsExpression> EndValue;
    bool Down = false;
    void Run() override;
};

class TfsVbForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsVbForStmt() override;
    TfsCustomVariable* Variable = nullptr;
    std::unique_ptr<TfsExpression> BeginValue;
    std::unique_ptr<TfsExpression> EndValue;
    std::unique_ptr<TfsExpression> Step;
    void Run() override;
};

class TfsCppForStmt : public TfsStatement {
public:
    TfsCppForStmt(TfsScript* program, const QString& sourcePos, const QString& unitName);
    ~TfsCppForStmt() override;
    std::unique_ptr<TfsStatement> FirstStmt;
    std::unique_ptr<TfsExpression> Condition;
    std::unique_ptr<TfsStatement> SecondStmt;
    void Run() override;
};

class TfsTryStmt : public TfsStatement {
public:
    TfsTryStmt(TfsScript* program, const QString& sourcePos, const QString& unitName);
    ~TfsTryStmt() override;
    bool IsExcept = false;
    std::unique_ptr<TfsStatement> ExceptStmt;
    void Run() override;
};

class TfsBreakStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
};
class TfsContinueStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
};
class TfsExitStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Run() override;
};

class TfsWithStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    ~TfsWithStmt() override;
    std::unique_ptr<TfsDesignator> Designator;
    TfsCustomVariable* Variable = nullptr;
    void Run() override;
};
