// Generated integer expressions evaluate here to what node computes for the
// same text, in JScript and in D++Ivoror, to 1e-12 relative.
//
// The subset where the languages agree: integer constants, + - * / %,
// parentheses. Left out: `%` in an expression that also divides (the engine
// takes the remainder of integers and rounds a Float operand first, node
// takes it of the doubles; so remainder expressions multiply only next to
// their leaves, keeping every value below 2^53), and every expression whose value node finds not
// finite (a division by zero raises here instead).
#include "core/exception.h"
#include "script/class_members.h"
#include "script/script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

QString generate(QRandomGenerator& random, int depth, bool divide)
{
    if (depth == 0 || random.bounded(4) == 0)
        return QString::number(random.bounded(1, 2000));
    static const char* const withDivision[] = {"+", "-", "*", "/"};
    static const char* const withRemainder[] = {"+", "-", "*", "%"};
    // Products in remainder expressions stay next to the leaves, so every
    // value stays an exact integer in a double.
    const char* op = divide ? withDivision[random.bounded(4)]
                            : withRemainder[depth > 1 ? std::array{0, 1, 3}[size_t(random.bounded(3))] : random.bounded(4)];
    const QString left = generate(random, depth - 1, divide);
    const QString right = generate(random, depth - 1, divide);
    const QString text = left + u' ' + QLatin1String(op) + u' ' + right;
    return random.bounded(2) ? u'(' + text + u')' : text;
}

std::optional<double> evaluateHere(const QString& language, const QString& expression)
{
    TfsScript s;
    std::optional<double> value;
    s.LoadLibraryModules();
    s.DefineMethod(QStringLiteral("procedure Print(Value: Variant)"),
                   [&value](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                       value = params.at(0).toDouble();
                       return Variant();
                   });
    s.SyntaxType = language;
    const QString statement = QStringLiteral("Print(") + expression + QStringLiteral(");");
    s.Lines = QStringList{language == u"JScript" ? statement : QStringLiteral("{ ") + statement + QStringLiteral(" }")};
    if (!s.CompileProgram()) {
        ADD_FAILURE() << s.ErrorMsg.toStdString() << " in " << expression.toStdString();
        return std::nullopt;
    }
    try {
        s.RunProgram();
    } catch (const Exception&) {
        return std::nullopt;
    }
    return value;
}

} // namespace

TEST(NodeArithmetic, GeneratedExpressionsAgreeWithNode)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed; the comparison needs it";
    QRandomGenerator random(20261212);
    QStringList expressions;
    for (int i = 0; i < 2000; ++i)
        expressions << generate(random, 5, i % 2 == 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("e.js")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("const r = [];\n");
    for (const QString& e : expressions)
        f.write("r.push(" + e.toUtf8() + ");\n");
    f.write("console.log(JSON.stringify(r.map(v => Number.isFinite(v) ? v : null)));\n");
    f.close();
    QProcess run;
    run.start(node, {f.fileName()});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QJsonArray expected = QJsonDocument::fromJson(run.readAllStandardOutput()).array();
    ASSERT_EQ(expected.size(), expressions.size());

    int compared = 0;
    for (const char* language : {"JScript", "D++Ivoror"}) {
        for (qsizetype i = 0; i < expressions.size(); ++i) {
            if (expected[i].isNull())
                continue;
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(language), expressions[i]).toStdString());
            const std::optional<double> here = evaluateHere(QString::fromUtf8(language), expressions[i]);
            const double want = expected[i].toDouble();
            ASSERT_TRUE(here.has_value());
            EXPECT_LE(std::abs(*here - want), 1e-12 * std::max(1.0, std::abs(want)));
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000) << "most generated expressions have finite values";
}
