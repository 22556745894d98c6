// The report's compiled expressions: each distinct expression text becomes a
// one-function program in the report's script language, compiled once per
// script preparation and then only run.
#pragma once

#include "core/variant.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>

class TfsProcVariable;
class TfsScript;

class TfrxExpressionCache {
public:
    // MainScript is the report's script: its main-program flag is off while an
    // expression runs.
    explicit TfrxExpressionCache(TfsScript* mainScript);
    ~TfrxExpressionCache();

    // "PascalScript", "D++Ivoror", "DaderOzovoz" or "JScript".
    QString ScriptLanguage = QStringLiteral("PascalScript");

    // The expression's value, run with Script as the parent of its program so
    // that it sees every name Script sees. A failure leaves its message in
    // ErrorText and gives Null; failures are not cached.
    Variant Calc(const QString& expression, QString& errorText, TfsScript* script);
    void Clear();
    // The script whose names a text read by the running program sees: that
    // program, or, when it is one of the expressions here, the script the
    // expression runs under (its locals are none of the text's business).
    TfsScript* ScriptOfRunning(TfsScript* running) const;
    int Count() const { return int(functions_.size()); }

    // The program text wrapping an expression as function number n; empty
    // for a language that has no wrapper.
    static QString WrapperProgram(const QString& language, int n, const QString& expression);

private:
    TfsScript* mainScript_;
    std::unique_ptr<TfsScript> script_;
    // Keyed by the exact text: ['abc'] and ['ABC'] are different expressions.
    // And by the script the text was compiled under: its names are bound to
    // that script's symbols, so "k > 3" of one procedure (its own local k)
    // is not the "k > 3" of another.
    QHash<std::pair<const TfsScript*, QString>, TfsProcVariable*> functions_;
};
