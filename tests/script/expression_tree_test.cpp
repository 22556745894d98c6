// Expression trees as the tree builder makes them from a flat sequence of
// operands and operators: long chains are typed, read and freed without a
// stack as deep as the chain.
#include "core/exception.h"
#include "script/expression.h"
#include "script/script.h"

#include <gtest/gtest.h>

namespace {

TEST(ExpressionTree, LongOperatorChainsNeedNoDeepStack)
{
    // A chain of one level leans left as deep as it is long; 100 000 terms
    // overflowed the stack when reading, typing or freeing recursed per operator.
    const int terms = 100000;
    struct Case {
        const char16_t* op;
        Variant operand;
        Variant expected;
        const char* why;
    };
    const Case cases[] = {
        {u"+", Variant(1), Variant(terms), "additions"},
        {u"and", Variant(true), Variant(true), "short-circuit ands of Booleans"},
        {u"strcat", Variant(QString()), Variant(QString()), "joined texts (empty, so that no copying adds up)"},
    };
    TfsScript script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto e = std::make_unique<TfsExpression>(&script);
        e->AddConstWithType(c.operand);
        for (int i = 1; i < terms; ++i) {
            e->AddOperator(CreateOperatorNode(QString::fromUtf16(c.op)), QString());
            e->AddConstWithType(c.operand);
        }
        e->FinishExpression();
        EXPECT_TRUE(e->ReadValue().identical(c.expected));
        e.reset();
    }
}

} // namespace
