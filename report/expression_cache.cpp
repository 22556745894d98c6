/*
 * Turns each expression text into a numbered wrapper function in a private script (script_),
 * caches that function and runs it when asked. Calc looks the function up by calling script and
 * text. On a miss it builds the wrapper with WrapperProgram, compiles it into script_ and caches
 * the symbol it finds by its number. While the function runs, script_ takes the caller as its
 * parent and the main script's MainProg flag is off; both are restored on every exit. Clear
 * empties the cache and replaces script_, so no cached pointer refers to the discarded script.
 */
#include "report/expression_cache.h"

#include "resources/resources.h"
#include "script/proc_variable.h"
#include "script/script.h"

namespace {

// The number is the cache size at compile time: the first expression gets fr3f0, the second fr3f1.
QString functionName(int n)
{
    return QStringLiteral("fr3f") + QString::number(n);
}

} // namespace

TfrxExpressionCache::TfrxExpressionCache(TfsScript* mainScript)
    : mainScript_(mainScript), script_(std::make_unique<TfsScript>())
{
    script_->ExtendedCharset = true;
}

TfrxExpressionCache::~TfrxExpressionCache() = default;

// The language name is compared without case. For example, PascalScript with n = 2 and "a+1" gives
// "function fr3f2: Variant; begin Result := a+1 end; begin end.".
QString TfrxExpressionCache::WrapperProgram(const QString& language, int n, const QString& expression)
{
    const QString name = functionName(n);
    if (language.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("function ") + name + QStringLiteral(": Variant; begin Result := ") + expression +
               QStringLiteral(" end; begin end.");
    if (language.compare(QLatin1String("D++Ivoror"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Variant ") + name + QStringLiteral("() { return ") + expression + QStringLiteral("; } {}");
    if (language.compare(QLatin1String("DaderOzovoz"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("function ") + name + QStringLiteral("\r\nreturn ") + expression +
               QStringLiteral("\r\nend function");
    if (language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("function ") + name + QStringLiteral("() { return ") + expression + QStringLiteral("; }");
    return QString();
}

Variant TfrxExpressionCache::Calc(const QString& expression, QString& errorText, TfsScript* script)
{
    errorText.clear();
    // An expression read while another runs (the texts of IIF) gives the
    // outer one its parent back when done.
    struct Parent {
        TfsScript& script;
        TfsScript* saved = script.Parent();
        ~Parent() { script.SetParent(saved); }
    } parent{*script_};
    script_->SetParent(script);

    // The same text under two different scripts compiles twice, once per script.
    const std::pair<const TfsScript*, QString> key{script, expression};
    TfsProcVariable* function = functions_.value(key, nullptr);
    if (!function) {
        // Failures are never inserted, so a number that failed to compile is reused by the next
        // expression.
        const int n = int(functions_.size());
        const QString program = WrapperProgram(ScriptLanguage, n, expression);
        bool compiled = false;
        QString compilerMessage;
        if (program.isEmpty()) {
            compilerMessage = QStringLiteral("no expression wrapper for the script language \"%1\"").arg(ScriptLanguage);
        } else {
            script_->SyntaxType = ScriptLanguage;
            // Only the DaderOzovoz wrapper contains CRLF, so it is the only one that becomes
            // several lines.
            script_->Lines = program.split(QStringLiteral("\r\n"));
            compiled = script_->CompileProgram();
            compilerMessage = script_->ErrorMsg;
        }
        // The symbol is looked up even after a failed compile, so that a partly built one can be
        // removed.
        auto* found = dynamic_cast<TfsProcVariable*>(script_->FindLocalSymbol(functionName(n)));
        if (!compiled) {
            // A half-built function would shadow the next expression's number.
            if (found)
                script_->RemoveSymbol(found);
            errorText = Resources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + expression +
                        QStringLiteral("': ") + compilerMessage;
            return Variant::null();
        }
        // The program compiled but defined no function under the expected name; the error message
        // names that function.
        if (!found) {
            errorText = Resources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + expression +
                        QStringLiteral("': ") + functionName(n);
            return Variant::null();
        }
        function = found;
        functions_.insert(key, function);
    }

    // Restores the saved flag on both return and throw; with no main script there is nothing to
    // switch off.
    struct MainProgOff {
        TfsScript* script;
        bool saved;
        explicit MainProgOff(TfsScript* s) : script(s), saved(s ? s->MainProg : false)
        {
            if (script)
                script->MainProg = false;
        }
        ~MainProgOff()
        {
            if (script)
                script->MainProg = saved;
        }
    } mainProgOff(mainScript_);
    // A runtime failure leaves the compiled function in the cache; only its message is reported.
    try {
        return function->Value();
    } catch (const Exception& e) {
        errorText = e.message();
        return Variant::null();
    }
}

// Walks up from the running script. If it meets script_, the answer is the caller that Calc set as
// script_'s parent; otherwise it is the running script itself.
TfsScript* TfrxExpressionCache::ScriptOfRunning(TfsScript* running) const
{
    for (TfsScript* s = running; s; s = s->Parent())
        if (s == script_.get())
            return script_->Parent();
    return running;
}

void TfrxExpressionCache::Clear()
{
    functions_.clear();
    // The new script needs the same ExtendedCharset setting that the constructor gives.
    script_ = std::make_unique<TfsScript>();
    script_->ExtendedCharset = true;
}
