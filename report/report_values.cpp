// The report's side of values: the lookup chain by name, the evaluation of
// expressions and the data-set searches that the lookup and the views use.
#include "report/band.h"
#include "report/custom_engine.h"
#include "report/data_set.h"
#include "report/report_script_module.h"
#include "report/report_services.h"
#include "report/expression_cache.h"
#include "report/report.h"
#include "report/script_file_access.h"
#include "resources/resources.h"
#include "script/proc_variable.h"
#include "script/run_budget.h"
#include "script/script.h"
#include "script/variant_ops.h"

namespace {

// Resolves names and evaluates expressions for a report, and prepares the report's script.
// LookupValue tries several sources in a fixed order: a data-set field, system variables, the
// value handlers, report variables, global variables and finally variable-like script symbols.
// evaluate tries that lookup first and only compiles through the expression cache when no source
// answers; a per-thread depth guard stops variables that refer to one another. Script,
// ScriptBudget and ExpressionCache are each created on first use and then shared, and the cache is
// bound to the script. PrepareReportScript clears the cache and the previous run's symbols,
// defines the report's objects together with the Get, Set, IIF and aggregate methods, and then
// compiles ScriptText.
const QString& floatDivisionByZero()
{
    static const QString text = QStringLiteral("Floating point division by zero");
    return text;
}

// A text variable is an expression unless it holds more than one line.
bool isExpressionText(const Variant& value)
{
    // Only a CRLF pair marks multi-line text, so "A + 1" is evaluated while "x\r\ny" is returned
    // as stored; non-string values are never evaluated.
    return value.isString() && !value.toString().contains(QStringLiteral("\r\n"));
}

TfrxDataSet* dataSetOf(const TfrxReportDataSets& list, const QString& userName)
{
    // Entries are checked in list order and the first case-insensitive UserName match wins;
    // bindings that are not a TfrxDataSet are skipped.
    for (int i = 0; i < list.Count(); ++i) {
        auto* dataSet = dynamic_cast<TfrxDataSet*>(list.Items(i)->DataSetBinding().DataSet());
        if (dataSet && dataSet->UserName().compare(userName, Qt::CaseInsensitive) == 0)
            return dataSet;
    }
    return nullptr;
}

} // namespace

// Returns nullopt only when no source knows the name; an earlier source shadows every later one.
std::optional<Variant> TfrxReport::LookupValue(const QString& name)
{
    // Most names hold no quote at all, which one scan for a character tells.
    const qsizetype fieldMark = name.contains(QLatin1Char('"')) ? name.indexOf(QStringLiteral(".\"")) : -1;
    if (fieldMark >= 0) {
        if (TfrxDataSet* dataSet = GetDataset(name.left(fieldMark))) {
            const QString rest = name.mid(fieldMark + 2);
            const QString field = rest.isEmpty() ? QString() : rest.chopped(1);
            if (!field.isEmpty()) {
                Variant value = dataSet->Value(field);
                // With ConvertNulls, a Null field becomes 0, empty text or false by field type;
                // other field types stay Null.
                if (value.isNull() && EngineOptions().ConvertNulls) {
                    switch (dataSet->FieldType(field)) {
                    case fftNumeric: value = Variant(0); break;
                    case fftString: value = Variant(QString()); break;
                    case fftBoolean: value = Variant(false); break;
                    }
                }
                // A field that is found ends the chain even when it is Null; an unknown data set
                // or an empty field name falls through to the later sources.
                return value;
            }
        }
    }

    // System variables come before the handlers, so a handler cannot override them.
    if (auto system = SystemVariableValue(name, SystemValues))
        return system;

    // Empty, not Null, means no provider answered: a provider may answer Null.
    Variant provided;
    // Both handlers run in turn, and the second sees and may overwrite what the first put in
    // provided.
    if (OnGetValue)
        OnGetValue(name, provided);
    if (OnNewGetValue)
        OnNewGetValue(this, name, provided);
    if (!provided.isEmpty())
        return provided;

    const int index = Variables().IndexOf(name);
    if (index >= 0) {
        const Variant value = Variables().Items(index)->Value;
        if (!isExpressionText(value))
            return value;
        // An empty expression has nothing to compile: it prints as empty text.
        if (value.toString().trimmed().isEmpty())
            return Variant(QString());
        // This can re-enter LookupValue for the names inside the expression; DepthGuard in
        // evaluate bounds that recursion.
        return EvaluateExpression(value.toString());
    }

    // Global variables are returned as stored and never evaluated as expressions.
    const int global = frxGlobalVariables().IndexOf(name);
    if (global >= 0)
        return frxGlobalVariables().Items(global)->Value;

    if (TfsCustomVariable* symbol = Script().FindSymbol(name)) {
        // Procedures and method helpers do not answer here, so such a name yields nullopt and the
        // caller compiles it as an expression.
        if (!dynamic_cast<TfsProcVariable*>(symbol) && !dynamic_cast<TfsMethodHelper*>(symbol))
            return symbol->Value();
    }
    return std::nullopt;
}

TfsScript& TfrxReport::Script()
{
    if (!script_) {
        // Created once and kept, so every lookup, the cache and every PrepareReportScript call
        // share one script.
        script_ = std::make_shared<TfsScript>();
        // Report scripts may name their variables and procedures in Russian.
        script_->ExtendedCharset = true;
        // Expressions call the library's functions before any report script
        // has been prepared.
        script_->LoadLibraryModules();
        // The budget's OnStop marks the report terminated when a run is stopped.
        script_->Budget = &ScriptBudget();
        // Units a script includes are files like those it opens.
        script_->OnCheckFileAccess = [this](const QString& fileName) { return CheckScriptFileAccess(*this, fileName); };
    }
    return *script_;
}

TfsRunBudget& TfrxReport::ScriptBudget()
{
    if (!scriptBudget_) {
        scriptBudget_ = std::make_shared<TfsRunBudget>();
        scriptBudget_->OnStop = [this] { SetTerminated(true); };
    }
    return *scriptBudget_;
}

TfrxExpressionCache& TfrxReport::ExpressionCache()
{
    if (!expressionCache_) {
        // Building the cache builds the script first. ScriptLanguage is copied only here;
        // PrepareReportScript refreshes it on each run.
        expressionCache_ = std::make_shared<TfrxExpressionCache>(&Script());
        expressionCache_->ScriptLanguage = ScriptLanguage;
    }
    return *expressionCache_;
}

namespace {

// Report variables may name one another ("A" = "B + 1", "B" = "A"); the
// lookup would otherwise recurse until the stack runs out.
constexpr int kMaxEvaluationDepth = 64;
// Counted per thread and across all reports on that thread.
thread_local int evaluationDepth = 0;

struct DepthGuard {
    DepthGuard()
    {
        // The constructor undoes its own increment before throwing, because the destructor does
        // not run for an object whose construction failed; the 65th nested entry throws.
        if (++evaluationDepth > kMaxEvaluationDepth) {
            --evaluationDepth;
            throw Exception(QStringLiteral("Expressions refer to one another more than %1 levels deep")
                                .arg(kMaxEvaluationDepth));
        }
    }
    ~DepthGuard() { --evaluationDepth; }
};

// Errors records the message, prefixed with CurObject, in report.Errors and then throws it; Calc
// throws with the clErrorInExp prefix and records nothing.
enum class ErrorRoute { Errors, Calc };

Variant evaluate(TfrxReport& report, const QString& expression, ErrorRoute route, TfsScript* script = nullptr)
{
    // Failures of a variable's own expression arrive here already entered and
    // prefixed, and pass on unchanged.
    DepthGuard depth;
    // A plain name or a field reference is answered without compiling; exceptions from this lookup
    // are outside the try and propagate unchanged.
    if (auto found = report.LookupValue(expression))
        return *found;
    QString error;
    Variant value = Variant::null();
    try {
        // IIF passes the running program's script here; every other caller uses the report's own
        // script.
        value = report.ExpressionCache().Calc(expression, error, script ? script : &report.Script());
    } catch (const Exception& e) {
        error = e.message();
    }
    // When IgnoreDevByZero is set, a division by zero yields whatever value Calc produced instead
    // of an error.
    if (error.isEmpty() || (error == floatDivisionByZero() && report.EngineOptions().IgnoreDevByZero))
        return value;
    if (route == ErrorRoute::Calc)
        throw Exception(Resources().Get(QStringLiteral("clErrorInExp")) + error);
    // For example, CurObject "Memo1" and error "E" give "Memo1: E".
    const QString message = report.CurObject.isEmpty() ? error : report.CurObject + QStringLiteral(": ") + error;
    report.Errors.Add(message);
    throw Exception(message);
}

} // namespace

Variant TfrxReport::EvaluateExpression(const QString& expression, TfsScript* script)
{
    return evaluate(*this, expression, ErrorRoute::Errors, script);
}

Variant TfrxReport::Calc(const QString& expression)
{
    return evaluate(*this, expression, ErrorRoute::Calc);
}

TfrxDataSet* TfrxReport::GetDataset(const QString& alias) const
{
    return dataSetOf(DataSets(), alias);
}

// A blank name gives null. With global data sets, the first name match owned by this report or by
// no report wins, and the current data set is returned when none matches; otherwise only this
// report's enabled data sets are searched.
TfrxDataSet* TfrxReport::FindDataSet(TfrxDataSet* current, const QString& name) const
{
    if (name.trimmed().isEmpty())
        return nullptr;
    if (EngineOptions().UseGlobalDataSets) {
        for (TfrxDataSet* dataSet : AllDataSets()) {
            if (dataSet->UserName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const TfrxReport* owner = dataSet->Report();
            if (!owner || owner == this)
                return dataSet;
        }
        return current;
    }
    return dataSetOf(EnabledDataSets(), name);
}

namespace {

bool isAggregateCall(const QString& text)
{
    // The text before the first parenthesis is trimmed and upper-cased: "sum (x)" gives SUM and
    // matches, while "Summary(x)" does not.
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    if (paren < 0)
        return false;
    const QString name = text.left(paren).trimmed().toUpper();
    return name == QLatin1String("SUM") || name == QLatin1String("MIN") || name == QLatin1String("MAX") ||
           name == QLatin1String("AVG") || name == QLatin1String("COUNT");
}

} // namespace

// Returns false when compilation fails, after adding the formatted error to Errors; it rebuilds
// every definition on each call.
bool TfrxReport::PrepareReportScript()
{
    // Cached compiled expressions may refer to symbols that are removed below.
    ExpressionCache().Clear();
    ExpressionCache().ScriptLanguage = ScriptLanguage;
    // Objects ask to be notified from BeforeStartReport below; whoever asked
    // in an earlier run may be gone.
    if (reportServices().makeEngine)
        Engine()->ClearNotifyList();
    TfsScript& script = Script();
    // Removes what the previous run defined, which was tagged with AddedBy set to this report.
    script.RemoveSymbolsAddedBy(this);
    script.ClearProgram();

    struct Stamp {
        TfsScript& script;
        const void* saved;
        ~Stamp() { script.AddedBy = saved; }
    } stamp{script, script.AddedBy};
    script.AddedBy = this;
    script.MainProg = true;

    for (TfrxComponent* object : AllObjects()) {
        object->EndDesigning();
        // Every object leaves design mode and is readied, but only named objects become visible to
        // scripts.
        object->BeforeStartReport();
        if (!object->Name().isEmpty())
            script.DefineObject(object->Name(), object);
    }
    script.DefineObject(QStringLiteral("Report"), this);
    // Engine() is called only when the engine layer is installed; without it, scripts have no
    // Engine or Outline.
    if (reportServices().makeEngine) {
        script.DefineObject(QStringLiteral("Engine"), Engine());
        // The outline's members act on the outline of the report the calling script belongs to.
        script.DefineObject(QStringLiteral("Outline"), ScriptOutlineObject());
    }
    script.DefineVariable(QStringLiteral("Value"), QStringLiteral("Variant"), Variant::null());
    script.DefineVariable(QStringLiteral("Self"), QStringLiteral("Variant"), Variant::null());
    // Get answers from the lookup chain, then evaluates aggregate calls; an unknown name is
    // recorded with clUnknownVar and yields Null instead of throwing.
    script.DefineMethod(QStringLiteral("function Get(Name: String): Variant"),
                        [this](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                            const QString name = params.empty() ? QString() : params[0].toString();
                            if (auto found = LookupValue(name))
                                return *found;
                            if (isAggregateCall(name))
                                return EvaluateExpression(name);
                            Errors.Add(Resources().Get(QStringLiteral("clUnknownVar")) + QLatin1Char(' ') + name);
                            return Variant::null();
                        });
    script.DefineMethod(QStringLiteral("procedure Set(Name: String; Value: Variant)"),
                        [this](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                            // Fewer than two arguments do nothing; the result is always an empty
                            // Variant.
                            if (params.size() >= 2)
                                Variables().Set(params[0].toString(), params[1]);
                            return Variant();
                        });
    script.DefineMethod(QStringLiteral("macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"),
                        [this](Persistent*, const ClassInfo*, const QString&, std::vector<Variant>& params) {
                            // As a macrofunction, IIF receives its arguments as text, and only the
                            // chosen branch is evaluated.
                            if (params.size() < 3)
                                return Variant();
                            // The arguments are texts of the program that calls IIF: they see
                            // its local variables as well as the report's names.
                            TfsScript* running = ExpressionCache().ScriptOfRunning(Script().ProgRunning);
                            // A failure is entered in Errors by the evaluation and goes no further.
                            try {
                                const Variant condition = EvaluateExpression(params[0].toString(), running);
                                // Equal to True, as "=" compares: 1 is not.
                                const bool holds = VariantEqualsTrue(condition);
                                return EvaluateExpression(params[holds ? 1 : 2].toString(), running);
                            } catch (const Exception&) {
                                return Variant();
                            }
                        });
    // COUNT has no Expr, so its Band argument is at index 0 and the other functions' at index 1.
    // For SUM(<x>, MasterData1, 1), "<x>" stays text, MasterData1 is evaluated to a band and the
    // flags are 1.
    for (const char* name : {"SUM", "AVG", "MIN", "MAX", "COUNT"}) {
        const QString function = QString::fromLatin1(name);
        const bool count = function == QLatin1String("COUNT");
        const QString syntax = count ? QStringLiteral("macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant")
                                     : QStringLiteral("macrofunction %1(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant").arg(function);
        script.DefineMethod(syntax, [this, function, count](Persistent*, const ClassInfo*, const QString&,
                                                              std::vector<Variant>& params) {
            auto text = [&params](size_t i) {
                // Missing, Empty and Null arguments all read as empty text.
                return i < params.size() && !params[i].isEmpty() && !params[i].isNull() ? params[i].toString().trimmed()
                                                                                        : QString();
            };
            const size_t first = count ? 0 : 1;
            TfrxBand* band = nullptr;
            // Empty text or "0" means no band; a value that is not a band object also leaves band
            // null.
            if (!text(first).isEmpty() && text(first) != QLatin1String("0")) {
                const Variant value = EvaluateExpression(text(first));
                if (value.isObject())
                    band = dynamic_cast<TfrxBand*>(value.toObject());
            }
            const int flags = text(first + 1).isEmpty() ? 0 : EvaluateExpression(text(first + 1)).toInt();
            // The aggregated expression goes to the engine as text and is not evaluated here.
            return Engine()->AggregateValue(function, count ? QString() : text(0), band, flags);
        });
    }
    script.AddedBy = stamp.saved;

    script.Lines = ScriptText;
    script.SyntaxType = ScriptLanguage;
    const bool compiled = script.CompileProgram();
    if (!compiled) {
        // The first "%s" in clScrError takes ErrorPos and the second, if present, takes ErrorMsg.
        QString message = Resources().Get(QStringLiteral("clScrError"));
        message.replace(message.indexOf(QStringLiteral("%s")), 2, script.ErrorPos);
        const qsizetype second = message.indexOf(QStringLiteral("%s"));
        if (second >= 0)
            message.replace(second, 2, script.ErrorMsg);
        Errors.Add(message);
    }
    return compiled;
}
