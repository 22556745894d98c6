/*
 * Turns the parser's intermediate XML tree into executable statements and expressions attached to
 * a TfsScript. BuildProgramTree starts the pass. buildProgram first declares every procedure and
 * function found at the top level or inside compound statements, so calls may come before
 * declarations, and then builds each statement into the program's MainStatement. Procedure bodies
 * are built into the procedures' own programs. The state shared across the recursion (unit name,
 * with variables, the root used for type lookup and the last error position) is saved and restored
 * around units, bodies and with blocks. Any Exception aborts the build with the position of the
 * element visited last.
 */
#include "script/program_builder.h"

#include "core/class_info.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "script/class_variable.h"
#include "script/designator.h"
#include "script/expression.h"
#include "script/il_parser.h"
#include "script/proc_variable.h"
#include "script/script.h"
#include "script/script_messages.h"
#include "script/statement.h"
#include "script/tokenizer.h"
#include "script/script_xml.h"

#include <QLocale>

namespace {

const TfsMessages& msg()
{
    return ScriptMessages();
}

QString quoted(const QString& name)
{
    return u'\'' + name + u'\'';
}

bool named(const TfrxXMLItem& item, const char* name)
{
    return ScriptXml::Named(item, name);
}

QString text(const TfrxXMLItem& item)
{
    return ScriptXml::Prop(item, "text");
}

// Parses a number literal. A 0x prefix is rewritten to $ before TextToInt64, so '0x10' is handed
// over as '$10'. Integers that fit in 32 bits become int, and larger ones such as 3000000000 stay
// int64. Anything else is read as a C-locale double, so '1.5' parses whatever the system locale
// is; text that is neither raises an error that quotes the literal as written.
Variant numberValue(const QString& written)
{
    QString t = written.trimmed();
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        t = u'$' + t.mid(2);
    if (const auto i = TextToInt64(t)) {
        if (*i >= INT32_MIN && *i <= INT32_MAX)
            return Variant(int(*i));
        return Variant(int64_t(*i));
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid number").arg(written));
    return Variant(d);
}

// Strips one pair of matching outer quotes, single or double: 'abc' gives abc. A text shorter than
// two characters, or not closed by the quote it opens with (as in 'abc"), is returned unchanged.
QString stringValue(const QString& written)
{
    if (written.size() >= 2 && (written.front() == u'\'' || written.front() == u'"') && written.back() == written.front())
        return written.mid(1, written.size() - 2);
    return written;
}

// The value that a new variable, parameter or function Result starts with for its type; types that
// are not listed, such as integer and float, start at 0.
Variant initialValue(TfsVarType typ)
{
    switch (typ) {
    case fvtBool: return Variant(false);
    case fvtChar: case fvtString: return Variant(QString());
    case fvtArray: case fvtVariant: case fvtEnum: case fvtConstructor: return Variant::null();
    // An object variable starts as nil, and nil is Null here, as a nil object reference reads.
    case fvtClass: return Variant::null();
    default: return Variant(0);
    }
}

// Lookups in a procedure's program return a TfsParamReference for each parameter, but the builder
// must work on the parameter itself.
TfsCustomVariable* unwrap(TfsCustomVariable* v)
{
    if (auto* ref = dynamic_cast<TfsParamReference*>(v))
        return ref->RefItem;
    return v;
}

} // namespace

TfsProgramBuilder::TfsProgramBuilder(TfsILParser& parser) : parser_(parser), main_(parser.Program()) {}

TfsProgramBuilder::~TfsProgramBuilder() = default;

// errorPos_ follows the most recent element that carries a pos attribute. Elements without one
// leave it unchanged, so an error points at the last positioned element visited.
void TfsProgramBuilder::setPos(const TfrxXMLItem& item)
{
    const QString pos = ScriptXml::Prop(item, "pos");
    if (!pos.isEmpty())
        errorPos_ = pos;
}

// Returns false when any Exception is raised, with ErrorMsg, ErrorPos and ErrorUnit set, and frees
// the partial statement tree so that no half-built main statement is left to run.
bool TfsProgramBuilder::BuildProgramTree()
{
    withList_.clear();
    unitName_.clear();
    main_->ErrorUnit.clear();
    declareVars_ = parser_.DeclareVars();
    const QString lang = parser_.Language();
    // A break ends a case branch in every language except PascalScript and DaderOzovoz, which are
    // compared without regard to case.
    breakEndsCase_ = lang.compare(u"PascalScript", Qt::CaseInsensitive) != 0
        && lang.compare(u"DaderOzovoz", Qt::CaseInsensitive) != 0;
    try {
        // Statements left from a previous build are freed before the new build.
        main_->MainStatement().FreeItems();
        buildProgram(parser_.ILDocument().Root(), main_);
    } catch (const Exception& e) {
        main_->ErrorMsg = e.message();
        main_->ErrorPos = errorPos_;
        main_->ErrorUnit = unitName_;
        main_->MainStatement().FreeItems();
        return false;
    }
    return true;
}

void TfsProgramBuilder::buildProgram(const TfrxXMLItem& root, TfsScript* program)
{
    // root_ is the tree whose types section resolveTypeName checks first. A unit's tree replaces
    // it while the unit builds, and the previous root comes back afterwards.
    const TfrxXMLItem* savedRoot = root_;
    root_ = &root;
    // Procedures are declared before any statement is built, so a call may appear above the
    // declaration it refers to.
    declareProcedures(root, program);
    for (int i = 0; i < root.Count(); ++i)
        buildStatement(root.Items(i), program, program->MainStatement());
    root_ = savedRoot;
}

// Only direct children and nested compound statements are searched. Procedures inside other
// statements are declared when buildStatement reaches them.
void TfsProgramBuilder::declareProcedures(const TfrxXMLItem& parent, TfsScript* program)
{
    for (int i = 0; i < parent.Count(); ++i) {
        const TfrxXMLItem& c = parent.Items(i);
        if (named(c, "procedure") || named(c, "function"))
            declareProcedure(c, program);
        else if (named(c, "compoundstmt"))
            declareProcedures(c, program);
    }
}

void TfsProgramBuilder::declareProcedure(const TfrxXMLItem& item, TfsScript* program)
{
    setPos(item);
    const TfrxXMLItem* nameItem = ScriptXml::Child(item, "name");
    const QString name = nameItem ? text(*nameItem) : QString();
    // A second declaration of the same name at this level raises IdRedeclared.
    if (program->FindLocalSymbol(name))
        throw Exception(msg().IdRedeclared + quoted(name));
    bool isFunc = named(item, "function");
    // Procedures, and functions without a type element, are typed Variant. A function declared as
    // void, in any case, is treated as a procedure and gets no Result.
    QString typeName = QStringLiteral("Variant");
    TfsVarType kind = fvtVariant;
    if (isFunc) {
        if (const TfrxXMLItem* t = ScriptXml::Child(item, "type")) {
            typeName = text(*t);
            if (typeName.compare(u"void", Qt::CaseInsensitive) == 0)
                isFunc = false;
            else
                kind = resolveTypeName(typeName, program);
        }
    }
    // A procedure's own type is always fvtVariant; only a function carries its resolved result
    // type.
    auto proc = std::make_unique<TfsProcVariable>(name, isFunc ? kind : fvtVariant, typeName, program, isFunc);
    proc->SourcePos = ScriptXml::Prop(item, "pos");
    proc->SourceUnit = unitName_;
    TfsProcVariable* raw = proc.get();
    program->AddSymbol(name, std::move(proc));
    if (const TfrxXMLItem* params = ScriptXml::Child(item, "parameters")) {
        // byRef, when set by a marker element, applies only to the next var group and is cleared
        // after it. A varparam child inside a var marks that group alone.
        bool byRef = false;
        for (int i = 0; i < params->Count(); ++i) {
            const TfrxXMLItem& p = params->Items(i);
            // A by-reference group is marked before its `var` element (PascalScript
            // `var`, DaderOzovoz `byref`), a single by-reference parameter by a
            // leaf inside it (the `&` of D++Ivoror and JScript).
            if (named(p, "varparams") || named(p, "varparam")) {
                byRef = true;
            } else if (named(p, "var")) {
                // The parameters go into the procedure's program. Because proc is passed,
                // declareVariables makes them TfsParamItem objects and adds them through AddParam.
                declareVariables(p, raw->Program(), nullptr, raw, byRef || ScriptXml::Child(p, "varparam"));
                byRef = false;
            }
        }
    }
    if (isFunc) {
        // Result is an ordinary variable of the function's program, so return statements and
        // assignments find it by name. RefItem lets Invoke clear and read it.
        auto result = std::make_unique<TfsVariable>(QStringLiteral("Result"), kind, typeName);
        result->SetStoredValue(initialValue(kind));
        raw->RefItem = result.get();
        raw->Program()->AddSymbol(QStringLiteral("Result"), std::move(result));
    }
}

// Maps a type name to a TfsVarType and rewrites name in place. An entry of that name in the types
// section of the current root, or else of the document root, replaces it with its type attribute,
// in a single step. The resulting name must be a type symbol, whose Typ is returned, or a class
// symbol, which gives fvtClass; anything else raises UnknownType.
TfsVarType TfsProgramBuilder::resolveTypeName(QString& name, TfsScript* program)
{
    for (const TfrxXMLItem* types : {root_ ? ScriptXml::Child(*root_, "types") : nullptr,
                                    ScriptXml::Child(parser_.ILDocument().Root(), "types")}) {
        if (!types)
            continue;
        // The type name is used as an element name, so an entry matches only when it is the name
        // of a child of types.
        if (const TfrxXMLItem* t = ScriptXml::Child(*types, name.toUtf8())) {
            name = ScriptXml::Prop(*t, "type");
            break;
        }
    }
    TfsCustomVariable* symbol = program->FindSymbol(name);
    if (auto* type = dynamic_cast<TfsTypeVariable*>(symbol))
        return type->Typ;
    if (dynamic_cast<TfsClassVariable*>(symbol))
        return fvtClass;
    throw Exception(msg().UnknownType + quoted(name));
}

void TfsProgramBuilder::buildList(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list)
{
    for (int i = 0; i < item.Count(); ++i)
        buildStatement(item.Items(i), program, list);
}

// Dispatches on the element name. Every executable statement first records its line with the
// program, while compoundstmt, uses, var, const and procedure elements only build or declare.
// Element names that are not listed are ignored.
void TfsProgramBuilder::buildStatement(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list)
{
    setPos(item);
    const QString pos = ScriptXml::Prop(item, "pos");
    const QByteArray& name = item.Name();
    const auto record = [&] { program->RecordStatementLine(unitName_, pos); };
    const auto add = [&](std::unique_ptr<TfsStatement> s) {
        TfsStatement* raw = s.get();
        list.Add(std::move(s));
        return raw;
    };

    if (name == "assignstmt") {
        record();
        buildAssignment(item, program, list);
    } else if (name == "callstmt") {
        record();
        auto s = std::make_unique<TfsCallStmt>(program, pos, unitName_);
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (named(c, "dsgn"))
                s->Designator = buildDesignator(c, program, Mode::Plain);
            else if (named(c, "modificator"))
                s->Modificator = text(c);
        }
        if (!s->Designator)
            throw Exception(msg().VarRequired);
        // A call with a modificator writes its target, so a read-only designator is refused.
        if (!s->Modificator.isEmpty() && s->Designator->IsReadOnly)
            throw Exception(msg().LeftCantAssigned);
        add(std::move(s));
    } else if (name == "ifstmt") {
        record();
        auto s = std::make_unique<TfsIfStmt>(program, pos, unitName_);
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (named(c, "expr"))
                s->Condition = BuildExpression(c, program);
            else if (named(c, "thenstmt"))
                buildList(c, program, *s);
            else if (named(c, "elsestmt"))
                buildList(c, program, *s->ElseStmt);
        }
        // The position is reset to the if element, so a missing condition is reported there rather
        // than at its last child.
        setPos(item);
        if (!s->Condition)
            throw Exception(msg().IncompatibleTypes);
        add(std::move(s));
    } else if (name == "casestmt") {
        record();
        auto s = std::make_unique<TfsCaseStmt>(program, pos, unitName_);
        s->BreakEndsCase = breakEndsCase_;
        // The first child, when it is an expr, is the selector. A caseselector needs exactly two
        // children, the value set and its statement. Any other last child is the else branch, and
        // other children are skipped.
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (i == 0 && named(c, "expr")) {
                s->Condition = BuildExpression(c, program);
            } else if (named(c, "caseselector") && c.Count() == 2) {
                auto sel = std::make_unique<TfsCaseSelector>(program, ScriptXml::Prop(c, "pos"), unitName_);
                sel->SetExpression = buildSet(c.Items(0), program);
                buildStatement(c.Items(1), program, *sel);
                s->Add(std::move(sel));
            } else if (i == item.Count() - 1) {
                buildStatement(c, program, *s->ElseStmt);
            }
        }
        if (!s->Condition)
            throw Exception(msg().IncompatibleTypes);
        add(std::move(s));
    } else if (name == "forstmt") {
        record();
        buildFor(item, program, list, false);
    } else if (name == "vbforstmt") {
        record();
        buildFor(item, program, list, true);
    } else if (name == "cppforstmt") {
        record();
        auto s = std::make_unique<TfsCppForStmt>(program, pos, unitName_);
        // Children are placed by order and by part. For (i = 0; i < n; i++) s, the init goes to
        // FirstStmt, the expr to Condition, i++ to SecondStmt and s to the body. The test against
        // the last index keeps the final child for the body when the increment is left out. Unlike
        // while, no condition is required.
        int part = 0;
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (named(c, "expr") && part <= 1) {
                s->Condition = BuildExpression(c, program);
                part = 2;
            } else if (part == 0) {
                buildStatement(c, program, *s->FirstStmt);
                part = 1;
            } else if (part <= 2 && i < item.Count() - 1) {
                buildStatement(c, program, *s->SecondStmt);
                part = 3;
            } else {
                buildStatement(c, program, *s);
            }
        }
        add(std::move(s));
    } else if (name == "whilestmt") {
        record();
        auto s = std::make_unique<TfsWhileStmt>(program, pos, unitName_);
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            // Only the first expr is the condition; every later child is built as a statement of
            // the body.
            if (!s->Condition && named(c, "expr"))
                s->Condition = BuildExpression(c, program);
            else
                buildStatement(c, program, *s);
        }
        if (!s->Condition)
            throw Exception(msg().IncompatibleTypes);
        add(std::move(s));
    } else if (name == "repeatstmt") {
        record();
        auto s = std::make_unique<TfsRepeatStmt>(program, pos, unitName_);
        // The condition is the last child, after an optional trailing inverse marker that sets
        // InverseCondition. All earlier children form the body.
        int last = item.Count() - 1;
        if (last >= 0 && named(item.Items(last), "inverse")) {
            s->InverseCondition = true;
            --last;
        }
        for (int i = 0; i < last; ++i)
            buildStatement(item.Items(i), program, *s);
        if (last < 0 || !named(item.Items(last), "expr"))
            throw Exception(msg().IncompatibleTypes);
        s->Condition = BuildExpression(item.Items(last), program);
        add(std::move(s));
    } else if (name == "trystmt") {
        record();
        auto s = std::make_unique<TfsTryStmt>(program, pos, unitName_);
        // Except and finally blocks are both built into ExceptStmt; only an except block sets
        // IsExcept, which is how the statement tells the two apart. Other children are the
        // protected body.
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (named(c, "exceptstmt")) {
                s->IsExcept = true;
                buildList(c, program, *s->ExceptStmt);
            } else if (named(c, "finallystmt")) {
                buildList(c, program, *s->ExceptStmt);
            } else {
                buildStatement(c, program, *s);
            }
        }
        add(std::move(s));
    } else if (name == "break") {
        record();
        add(std::make_unique<TfsBreakStmt>(program, pos, unitName_));
    } else if (name == "continue") {
        record();
        add(std::make_unique<TfsContinueStmt>(program, pos, unitName_));
    } else if (name == "exit") {
        record();
        add(std::make_unique<TfsExitStmt>(program, pos, unitName_));
    } else if (name == "return") {
        record();
        // A return with a value becomes an assignment to Result followed by an exit. When no
        // Result is visible, findIdentifier declares a Variant one, or raises IdUndeclared if
        // variables must be declared.
        if (item.Count() > 0 && named(item.Items(0), "expr")) {
            auto s = std::make_unique<TfsAssignmentStmt>(program, pos, unitName_);
            TfsCustomVariable* result = findIdentifier(QStringLiteral("Result"), program);
            s->Designator = std::make_unique<TfsDesignator>(program);
            auto di = std::make_unique<TfsDesignatorItem>();
            di->Ref = result;
            di->SourcePos = pos;
            s->Designator->Items.push_back(std::move(di));
            s->Designator->Finish();
            s->Expression = BuildExpression(item.Items(0), program);
            setPos(item);
            // The returned value is checked against Result's type, as an assignment to it is.
            checkTypes(s->Designator->Typ, s->Designator->TypeName, *s->Expression, program);
            s->Optimize();
            add(std::move(s));
        }
        add(std::make_unique<TfsExitStmt>(program, pos, unitName_));
    } else if (name == "with") {
        record();
        buildWith(item, program, list);
    } else if (name == "delete") {
        record();
        auto s = std::make_unique<TfsCallStmt>(program, pos, unitName_);
        // delete x builds a call designator in Delete mode, which ends with TObject's Free applied
        // to x.
        const TfrxXMLItem* d = ScriptXml::Child(item, "dsgn");
        if (!d)
            throw Exception(msg().VarRequired);
        s->Designator = buildDesignator(*d, program, Mode::Delete);
        add(std::move(s));
    } else if (name == "compoundstmt") {
        buildList(item, program, list);
    } else if (name == "uses") {
        buildUses(item, program, list);
    } else if (name == "var") {
        declareVariables(item, program, &list, nullptr, false);
    } else if (name == "const") {
        buildConst(item, program);
    } else if (name == "procedure" || name == "function") {
        // A procedure element met as a statement builds the body of the procedure declared for it.
        // Its name, parameters and type children were handled at declaration and are skipped here.
        const TfrxXMLItem* nameItem = ScriptXml::Child(item, "name");
        auto* proc = dynamic_cast<TfsProcVariable*>(program->FindLocalSymbol(nameItem ? text(*nameItem) : QString()));
        if (!proc) {
            // Declared inside another statement (a Sub within an If block, a
            // function inside a loop body): the first pass, which looks into
            // blocks only, did not see it. It is declared where it stands
            // rather than dropped with its body.
            declareProcedure(item, program);
            setPos(item);
            proc = dynamic_cast<TfsProcVariable*>(program->FindLocalSymbol(nameItem ? text(*nameItem) : QString()));
            if (!proc)
                return;
        }
        // The with variables of the enclosing code live in the outer program, so they are hidden
        // while the body builds and restored afterwards.
        const auto savedWith = withList_;
        withList_.clear();
        const TfrxXMLItem* savedRoot = root_;
        // Procedures nested in the body are declared in the body's program before its statements
        // are built, as buildProgram does for the main program.
        declareProcedures(item, proc->Program());
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (!named(c, "name") && !named(c, "parameters") && !named(c, "type"))
                buildStatement(c, proc->Program(), proc->Program()->MainStatement());
        }
        root_ = savedRoot;
        withList_ = savedWith;
    }
}

void TfsProgramBuilder::buildAssignment(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list)
{
    const QString pos = ScriptXml::Prop(item, "pos");
    std::unique_ptr<TfsDesignator> d;
    std::unique_ptr<TfsExpression> e;
    QString modificator;
    for (int i = 0; i < item.Count(); ++i) {
        const TfrxXMLItem& c = item.Items(i);
        // Only the first dsgn is the target. The type check at the end uses the whole expression,
        // before any compound rewrite.
        if (named(c, "dsgn") && !d)
            d = buildDesignator(c, program, Mode::Plain);
        else if (named(c, "modificator"))
            modificator = text(c);
        else if (named(c, "expr"))
            e = BuildExpression(c, program);
    }
    setPos(item);
    if (!d || !e)
        throw Exception(msg().VarRequired);
    if (d->IsReadOnly)
        throw Exception(msg().LeftCantAssigned);
    checkTypes(d->Typ, d->TypeName, *e, program);

    std::unique_ptr<TfsAssignmentStmt> s;
    // A written modificator picks the matching compound statement; any other modificator, or none,
    // gives a plain assignment.
    if (modificator == u"+")
        s = std::make_unique<TfsAssignPlusStmt>(program, pos, unitName_);
    else if (modificator == u"-")
        s = std::make_unique<TfsAssignMinusStmt>(program, pos, unitName_);
    else if (modificator == u"*")
        s = std::make_unique<TfsAssignMulStmt>(program, pos, unitName_);
    else if (modificator == u"/")
        s = std::make_unique<TfsAssignDivStmt>(program, pos, unitName_);
    else
        s = std::make_unique<TfsAssignmentStmt>(program, pos, unitName_);

    // x := x + e runs as x += e: the target is read once and no tree is walked
    // for the left operand. A strcat stays as written: += adds, it does not join texts.
    TfsCustomVariable* target = d->PlainVariable();
    auto* op = dynamic_cast<TfsOperatorNode*>(e->Root());
    // The rewrite needs a plain variable as the target and a binary operator at the root. x := x -
    // 1 becomes x -= 1. x := 2 * x becomes x *= 2 with SourceFirst set to keep the operand order.
    // The swapped form is allowed only for + and *, and not for string, char or Variant targets.
    // Since - and / do not commute, only x on the left qualifies for them.
    if (modificator.isEmpty() && target && op && op->Left && op->Right && !op->StrCat) {
        const auto sameVar = [target](TfsExpressionNode* n) {
            auto* dn = dynamic_cast<TfsDesignatorNode*>(n);
            return dn && dn->Var == target;
        };
        std::unique_ptr<TfsAssignmentStmt> compound;
        std::unique_ptr<TfsExpressionNode> rest;
        bool sourceFirst = false;
        const bool arith = op->Op == opPlus || op->Op == opMinus || op->Op == opMul || op->Op == opDivFloat;
        if (arith && sameVar(op->Left.get())) {
            rest = std::move(op->Right);
        } else if ((op->Op == opPlus || op->Op == opMul) && sameVar(op->Right.get()) && target->Typ != fvtString
                   && target->Typ != fvtVariant && target->Typ != fvtChar) {
            rest = std::move(op->Left);
            sourceFirst = true;
        }
        if (rest) {
            switch (op->Op) {
            case opPlus: compound = std::make_unique<TfsAssignPlusStmt>(program, pos, unitName_); break;
            case opMinus: compound = std::make_unique<TfsAssignMinusStmt>(program, pos, unitName_); break;
            case opMul: compound = std::make_unique<TfsAssignMulStmt>(program, pos, unitName_); break;
            default: compound = std::make_unique<TfsAssignDivStmt>(program, pos, unitName_); break;
            }
            // The remaining operand becomes the whole expression tree.
            e->ReplaceRoot(std::move(rest));
            s = std::move(compound);
            s->SourceFirst = sourceFirst;
        }
    }
    s->Designator = std::move(d);
    s->Expression = std::move(e);
    s->Optimize();
    list.Add(std::move(s));
}

// The first ident is the counter, which must be a plain variable or parameter of integer, float,
// int64 or Variant type. Up to two expr children (three in the VB form: start, end, step) are
// bounds, each type-checked against the counter. The first other child starts the body, and every
// child from there on is built into it.
void TfsProgramBuilder::buildFor(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list, bool vb)
{
    const QString pos = ScriptXml::Prop(item, "pos");
    TfsCustomVariable* variable = nullptr;
    std::vector<std::unique_ptr<TfsExpression>> bounds;
    bool down = false;
    int body = -1;
    for (int i = 0; i < item.Count(); ++i) {
        const TfrxXMLItem& c = item.Items(i);
        if (named(c, "ident") && !variable) {
            setPos(c);
            // Parameters are unwrapped, so the loop writes the parameter itself.
            variable = unwrap(findIdentifier(text(c), program));
            const TfsVarType t = variable->Typ;
            const bool plain = dynamic_cast<TfsVariable*>(variable) || dynamic_cast<TfsParamItem*>(variable);
            if (!plain || !(t == fvtInt || t == fvtFloat || t == fvtVariant || t == fvtInt64))
                throw Exception(msg().ForError);
            // The loop writes its counter straight into the variable: a
            // constant used as the counter would be changed for good.
            if (variable->IsReadOnly)
                throw Exception(msg().LeftCantAssigned);
        } else if (named(c, "downto")) {
            down = true;
        } else if (named(c, "expr") && int(bounds.size()) < (vb ? 3 : 2)) {
            bounds.push_back(BuildExpression(c, program));
            checkTypes(variable ? variable->Typ : fvtVariant, variable ? variable->TypeName : QString(),
                       *bounds.back(), program);
        } else if (body < 0) {
            body = i;
        }
    }
    // A missing counter or fewer than two bounds raises ForError. A VB loop without a third bound
    // leaves Step empty.
    if (!variable || bounds.size() < 2)
        throw Exception(msg().ForError);
    if (vb) {
        auto s = std::make_unique<TfsVbForStmt>(program, pos, unitName_);
        s->Variable = variable;
        s->BeginValue = std::move(bounds[0]);
        s->EndValue = std::move(bounds[1]);
        if (bounds.size() > 2)
            s->Step = std::move(bounds[2]);
        // body stays -1 when no body element exists, and then nothing is built.
        for (int i = body; i >= 0 && i < item.Count(); ++i)
            buildStatement(item.Items(i), program, *s);
        list.Add(std::move(s));
        return;
    }
    auto s = std::make_unique<TfsForStmt>(program, pos, unitName_);
    s->Variable = variable;
    s->BeginValue = std::move(bounds[0]);
    s->EndValue = std::move(bounds[1]);
    s->Down = down;
    for (int i = body; i >= 0 && i < item.Count(); ++i)
        buildStatement(item.Items(i), program, *s);
    list.Add(std::move(s));
}

// Every child but the last is a with subject, a class or Variant designator. For each one, a
// hidden variable receives the object while the with runs, and a TfsWithStmt that fills it is
// added before the body. The last child is the body, built with the hidden variables on withList_,
// which is cut back to its former length afterwards so nested blocks stack and unstack.
void TfsProgramBuilder::buildWith(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list)
{
    const size_t depth = withList_.size();
    const int last = item.Count() - 1;
    for (int i = 0; i < last; ++i) {
        const TfrxXMLItem& c = item.Items(i);
        if (!named(c, "dsgn"))
            continue;
        auto d = buildDesignator(c, program, Mode::Plain);
        setPos(c);
        if (d->Typ != fvtClass && d->Typ != fvtVariant)
            throw Exception(msg().ClassRequired);
        QString hidden;
        // Takes the first n whose _WithList_n is neither a symbol of this program nor already on
        // withList_. Two nested with blocks in a fresh program get _WithList_0 and _WithList_1.
        for (int n = 0;; ++n) {
            hidden = QStringLiteral("_WithList_%1").arg(n);
            bool used = program->FindLocalSymbol(hidden) != nullptr;
            for (TfsCustomVariable* w : withList_)
                used = used || w->Name().compare(hidden, Qt::CaseInsensitive) == 0;
            if (!used)
                break;
        }
        auto v = std::make_unique<TfsVariable>(hidden, d->Typ, d->TypeName);
        v->SetStoredValue(Variant::null());
        TfsVariable* raw = v.get();
        program->AddSymbol(hidden, std::move(v));
        auto s = std::make_unique<TfsWithStmt>(program, ScriptXml::Prop(c, "pos"), unitName_);
        s->Designator = std::move(d);
        s->Variable = raw;
        list.Add(std::move(s));
        withList_.push_back(raw);
    }
    if (last >= 0)
        buildStatement(item.Items(last), program, list);
    withList_.resize(depth);
}

// OnGetILUnit may supply the unit's IL text, which is loaded into its own document and built as a
// program from that tree. Without it, the element's own children are built: program elements as
// programs, the rest as statements of the current list.
void TfsProgramBuilder::buildUses(const TfrxXMLItem& item, TfsScript* program, TfsStatement& list)
{
    const QString savedUnit = unitName_;
    // The unit's name is the element's "unit" attribute; statements built
    // from it, and errors raised in it, carry that name.
    const QString unit = ScriptXml::Prop(item, "unit");
    unitName_ = unit;
    QString ilText;
    if (main_->OnGetILUnit)
        main_->OnGetILUnit(*main_, unit, ilText);
    if (!ilText.isEmpty()) {
        TfrxXMLDocument doc;
        ScriptXml::LoadFromText(doc, ilText);
        buildProgram(doc.Root(), program);
    } else {
        for (int i = 0; i < item.Count(); ++i) {
            const TfrxXMLItem& c = item.Items(i);
            if (named(c, "program"))
                buildProgram(c, program);
            else
                buildStatement(c, program, list);
        }
    }
    // The outer unit's name comes back, so later statements and errors are attributed to it again.
    unitName_ = savedUnit;
}

// The value is computed once, at build time, from the second child, and stored in a read-only
// variable of the expression's type. An element with fewer than two children is ignored.
void TfsProgramBuilder::buildConst(const TfrxXMLItem& item, TfsScript* program)
{
    if (item.Count() < 2)
        return;
    const QString name = text(item.Items(0));
    setPos(item.Items(0));
    if (program->FindLocalSymbol(name))
        throw Exception(msg().IdRedeclared + quoted(name));
    auto e = BuildExpression(item.Items(1), program);
    auto v = std::make_unique<TfsVariable>(name, e->Typ, e->TypeName);
    v->SetStoredValue(e->ReadValue());
    v->IsReadOnly = true;
    v->SourcePos = ScriptXml::Prop(item, "pos");
    v->SourceUnit = unitName_;
    program->AddSymbol(name, std::move(v));
}

// One var element declares one or more identifiers of one type, named by the first type child or
// Variant when there is none. When the type comes first, each ident takes the array and init
// elements up to the next ident. When the type follows, every ident takes the array and init found
// anywhere after it, so in a, b: Integer = 5 both get the initialiser.
void TfsProgramBuilder::declareVariables(const TfrxXMLItem& item, TfsScript* program, TfsStatement* list,
                                         TfsProcVariable* proc, bool byRef)
{
    setPos(item);
    QString typeName = QStringLiteral("Variant");
    bool leading = false;
    for (int i = 0; i < item.Count(); ++i) {
        if (named(item.Items(i), "type")) {
            typeName = text(item.Items(i));
            leading = i == 0;
            break;
        }
    }
    const TfsVarType kind = resolveTypeName(typeName, program);
    for (int i = 0; i < item.Count(); ++i) {
        const TfrxXMLItem& identItem = item.Items(i);
        if (!named(identItem, "ident"))
            continue;
        setPos(identItem);
        const QString name = text(identItem);
        TfsScript* owner = proc ? proc->Program() : program;
        // Names are checked against the procedure's program when declaring parameters, and against
        // the current program otherwise.
        if (owner->FindLocalSymbol(name))
            throw Exception(msg().IdRedeclared + quoted(name));
        const TfrxXMLItem* arrayItem = nullptr;
        const TfrxXMLItem* initItem = nullptr;
        for (int j = i + 1; j < item.Count(); ++j) {
            const TfrxXMLItem& c = item.Items(j);
            if (leading && named(c, "ident"))
                break;
            if (named(c, "array"))
                arrayItem = &c;
            else if (named(c, "init"))
                initItem = &c;
        }
        TfsVarType varKind = kind;
        Variant value = initialValue(kind);
        std::unique_ptr<TfsArrayHelper> helper;
        if (arrayItem) {
            // Each dim holds bound expressions evaluated at build time. One value n means 0..n-1,
            // so array[10] gives 0..9; two values mean low..high, and a dim without bounds is
            // skipped. With no dims at all, the array has a single 0..0 dimension.
            std::vector<std::pair<int, int>> dims;
            for (int j = 0; j < arrayItem->Count(); ++j) {
                const TfrxXMLItem& dim = arrayItem->Items(j);
                if (!named(dim, "dim"))
                    continue;
                std::vector<int> b;
                for (int k = 0; k < dim.Count(); ++k)
                    if (named(dim.Items(k), "expr"))
                        b.push_back(evaluate(dim.Items(k), program).toInt());
                if (b.size() == 1)
                    dims.emplace_back(0, b[0] - 1);
                else if (b.size() >= 2)
                    dims.emplace_back(b[0], b[1]);
            }
            if (dims.empty())
                dims.emplace_back(0, 0);
            // The elements are allocated at once: a declaration from a report
            // file must not be able to ask for more memory than any report needs.
            int64_t elements = 1;
            // The element count is a running 64-bit product checked after each dimension: dims
            // 0..9 and 1..5 give 10 and then 50. An upper bound below the lower one is refused;
            // 5..5 counts as one element.
            for (const auto& [low, high] : dims) {
                if (high < low)
                    throw Exception(QStringLiteral("Invalid array bounds %1..%2").arg(low).arg(high));
                elements *= int64_t(high) - low + 1;
                if (elements > kMaxScriptArrayElements)
                    throw Exception(QStringLiteral("Array of more than %1 elements").arg(kMaxScriptArrayElements));
            }
            value = Variant::createArray(dims);
            // Each array variable gets its own helper, typed by the element type and the number of
            // dimensions. RefItem links the variable to it, and buildDesignator sends indices
            // through it.
            helper = std::make_unique<TfsArrayHelper>(QStringLiteral("__ArrayHelper"), int(dims.size()), kind, typeName);
            varKind = fvtArray;
        }
        if (proc) {
            // A parameter starts with its type's initial value. An init element makes it optional,
            // and its default, checked against the parameter's type, is evaluated at build time
            // into DefValue.
            auto p = std::make_unique<TfsParamItem>(name, varKind, typeName, initItem != nullptr, byRef);
            p->SetStoredValue(value);
            if (initItem) {
                // A default value is checked as an assignment to the
                // parameter is: a text for an Integer would otherwise fail
                // only when a call leaves the argument out.
                if (const TfrxXMLItem* e = ScriptXml::Child(*initItem, "expr"))
                    p->DefValue = evaluateInitialiser(*e, *initItem, varKind, typeName, program);
                p->IsOptional = true;
            }
            p->SourcePos = ScriptXml::Prop(identItem, "pos");
            p->SourceUnit = unitName_;
            proc->AddParam(std::move(p));
            continue;
        }
        // String and char variables are TfsStringVariable objects and start as an empty byte
        // string rather than initialValue's QString.
        std::unique_ptr<TfsVariable> v = varKind == fvtChar || varKind == fvtString
            ? std::make_unique<TfsStringVariable>(name, varKind, typeName)
            : std::make_unique<TfsVariable>(name, varKind, typeName);
        v->SetStoredValue(varKind == fvtString || varKind == fvtChar ? Variant::fromByteString({}) : value);
        v->SourcePos = ScriptXml::Prop(identItem, "pos");
        v->SourceUnit = unitName_;
        v->OnGetVarValue = program->OnGetVarValue;
        TfsVariable* raw = v.get();
        if (helper) {
            raw->RefItem = helper.get();
            program->AddSymbol(QString(), std::move(helper));
        }
        program->AddSymbol(name, std::move(v));
        if (initItem) {
            const TfrxXMLItem* e = ScriptXml::Child(*initItem, "expr");
            if (!e)
                continue;
            // With no statement list, the initialiser is evaluated now and stored. With a list, it
            // becomes an assignment statement at this point of the list, so it runs whenever that
            // code runs and sees values computed before it.
            if (!list) {
                raw->SetValue(evaluateInitialiser(*e, *initItem, raw->Typ, raw->TypeName, program));
                continue;
            }
            auto s = std::make_unique<TfsAssignmentStmt>(program, ScriptXml::Prop(*initItem, "pos"), unitName_);
            s->Designator = std::make_unique<TfsDesignator>(program);
            auto di = std::make_unique<TfsDesignatorItem>();
            di->Ref = raw;
            s->Designator->Items.push_back(std::move(di));
            s->Designator->Finish();
            s->Expression = BuildExpression(*e, program);
            setPos(*initItem);
            checkTypes(raw->Typ, raw->TypeName, *s->Expression, program);
            s->Optimize();
            // The initialiser's line is recorded, as any other statement's is.
            program->RecordStatementLine(unitName_, ScriptXml::Prop(*initItem, "pos"));
            list->Add(std::move(s));
        }
    }
}

// Builds the expression and reads it immediately; array bounds go through here, so a bound must be
// computable when the program is built.
Variant TfsProgramBuilder::evaluate(const TfrxXMLItem& item, TfsScript* program)
{
    return BuildExpression(item, program)->ReadValue();
}

Variant TfsProgramBuilder::evaluateInitialiser(const TfrxXMLItem& expr, const TfrxXMLItem& init, TfsVarType target,
                                               const QString& targetType, TfsScript* program)
{
    auto e = BuildExpression(expr, program);
    setPos(init);
    checkTypes(target, targetType, *e, program);
    return e->ReadValue();
}

void TfsProgramBuilder::checkTypes(TfsVarType target, const QString& targetType, const TfsExpression& source,
                                   TfsScript* program)
{
    if (!TypesCompatible(program, target, targetType, source.Typ, source.TypeName))
        throw Exception(msg().IncompatibleTypes + QStringLiteral(": '") + KindName(target, targetType)
                        + QStringLiteral("', '") + KindName(source.Typ, source.TypeName) + u'\'');
}

// Recovers an expression's written text from the main script's source. pos and pos1 are
// line:column pairs that PositionFromText turns into 1-based offsets, and the trimmed text between
// them is returned. A missing or malformed position, or a range outside the text, gives an empty
// string.
QString TfsProgramBuilder::sourceText(const TfrxXMLItem& item) const
{
    if (!text_)
        return {};
    const auto offset = [this](const QString& pos) {
        const int colon = int(pos.indexOf(u':'));
        if (colon < 0)
            return -1;
        return text_->PositionFromText(pos.left(colon).toInt(), pos.mid(colon + 1).toInt());
    };
    const int from = offset(ScriptXml::Prop(item, "pos"));
    const int to = offset(ScriptXml::Prop(item, "pos1"));
    if (from < 1 || to < from || to - 1 > text_->Length() + 1)
        return {};
    return text_->Text().mid(from - 1, to - from).trimmed();
}

std::unique_ptr<TfsExpression> TfsProgramBuilder::BuildExpression(const TfrxXMLItem& item, TfsScript* program)
{
    // The source parser is made lazily, once, from the main script's text, and only while building
    // the main script's own code. Expressions from units get no Source.
    if (!text_ && unitName_.isEmpty()) {
        text_ = std::make_unique<TfsParser>();
        text_->SetSourceText(main_->Text());
    }
    setPos(item);
    auto e = std::make_unique<TfsExpression>(program);
    e->SourcePosition = ScriptXml::Prop(item, "pos");
    if (unitName_.isEmpty())
        e->Source = sourceText(item);
    // Operands and operators are appended in the order of the children. When FinishExpression
    // fails, its ErrorAt position, if it has one, replaces errorPos_ so the error points inside
    // the expression.
    for (int i = 0; i < item.Count(); ++i) {
        const TfrxXMLItem& c = item.Items(i);
        setPos(c);
        if (named(c, "number")) {
            e->AddConstWithType(numberValue(text(c)));
        } else if (named(c, "string")) {
            e->AddConstWithType(Variant(stringValue(text(c))));
        } else if (named(c, "dsgn")) {
            // A dsgn with an addr child compiles to the single name it refers to, as a string
            // constant, so the address operator yields a name and never a number. More than one
            // node raises VarRequired.
            if (const TfrxXMLItem* addr = ScriptXml::Child(c, "addr")) {
                int nodes = 0;
                QString target;
                for (int k = 0; k < c.Count(); ++k) {
                    if (named(c.Items(k), "node")) {
                        ++nodes;
                        target = text(c.Items(k));
                    }
                }
                if (nodes != 1 || !addr)
                    throw Exception(msg().VarRequired);
                e->AddConstWithType(Variant(target));
            } else {
                e->AddDesignator(buildDesignator(c, program, Mode::Plain));
            }
        } else if (named(c, "new")) {
            const TfrxXMLItem* d = ScriptXml::Child(c, "dsgn");
            if (!d)
                throw Exception(msg().ClassRequired);
            // new builds the class designator in New mode, which appends a call of the class's
            // Create.
            e->AddDesignator(buildDesignator(*d, program, Mode::New));
        } else if (named(c, "set")) {
            e->AddSet(buildSet(c, program));
        } else if (named(c, "expr")) {
            e->AddSubExpression(BuildExpression(c, program));
        } else if (named(c, "op")) {
            auto op = CreateOperatorNode(text(c));
            if (!op)
                throw Exception(msg().IncompatibleTypes);
            e->AddOperator(std::move(op), ScriptXml::Prop(c, "pos"));
        }
    }
    setPos(item);
    try {
        e->FinishExpression();
    } catch (const Exception&) {
        if (!e->ErrorAt.isEmpty())
            errorPos_ = e->ErrorAt;
        throw;
    }
    return e;
}

std::unique_ptr<TfsSetExpression> TfsProgramBuilder::buildSet(const TfrxXMLItem& item, TfsScript* program)
{
    auto set = std::make_unique<TfsSetExpression>();
    for (int i = 0; i < item.Count(); ++i) {
        const TfrxXMLItem& c = item.Items(i);
        if (named(c, "expr"))
            set->Elements.push_back(BuildExpression(c, program));
        else if (named(c, "range"))
            set->Elements.push_back(nullptr);
    }
    return set;
}

// An unknown name raises IdUndeclared when the script must declare its variables. Otherwise it is
// declared on the spot in the current program as a Null Variant, so its first use creates it.
TfsCustomVariable* TfsProgramBuilder::findIdentifier(const QString& name, TfsScript* program)
{
    if (TfsCustomVariable* v = program->FindSymbol(name))
        return unwrap(v);
    if (declareVars_)
        throw Exception(msg().IdUndeclared + quoted(name));
    auto v = std::make_unique<TfsVariable>(name, fvtVariant, QStringLiteral("Variant"));
    v->SetStoredValue(Variant::null());
    v->OnGetVarValue = program->OnGetVarValue;
    TfsVariable* raw = v.get();
    program->AddSymbol(name, std::move(v));
    return raw;
}

// Groups the dsgn children: each node starts a group named by its text, or an index group when the
// text is '['. Each expr is an argument of the group before it, so a.b[1] gives a, b and an index
// group holding 1. The first name is resolved through with variables, innermost first, then by
// findIdentifier. Each later group is resolved against the item before it, and the arguments are
// then checked against every item's parameters.
std::unique_ptr<TfsDesignator> TfsProgramBuilder::buildDesignator(const TfrxXMLItem& item, TfsScript* program,
                                                                  Mode mode)
{
    struct Group {
        QString name; // empty for an index group
        QString pos;
        std::vector<const TfrxXMLItem*> args;
    };
    std::vector<Group> groups;
    for (int i = 0; i < item.Count(); ++i) {
        const TfrxXMLItem& c = item.Items(i);
        if (named(c, "node")) {
            const QString t = text(c);
            groups.push_back({t == u"[" ? QString() : t, ScriptXml::Prop(c, "pos"), {}});
        } else if (named(c, "expr")) {
            if (groups.empty())
                throw Exception(msg().VarRequired);
            groups.back().args.push_back(&c);
        }
    }
    if (groups.empty() || groups.front().name.isEmpty())
        throw Exception(msg().VarRequired);

    auto d = std::make_unique<TfsDesignator>(program);
    // Previous links each item to the one it is applied to, and g supplies the source position and
    // the argument expressions.
    const auto addItem = [&](TfsCustomVariable* ref, const Group* g, TfsCustomVariable* previous) {
        auto di = std::make_unique<TfsDesignatorItem>();
        di->Ref = ref;
        di->Previous = previous;
        if (g) {
            di->SourcePos = g->pos;
            for (const TfrxXMLItem* a : g->args)
                di->Args.push_back(BuildExpression(*a, program));
        }
        d->Items.push_back(std::move(di));
    };
    const auto classOf = [&](const QString& typeName) -> TfsClassVariable* {
        return program->FindClassSymbol(typeName);
    };

    // The first name: members of the objects of enclosing with statements first.
    const Group& first = groups.front();
    setPos(item);
    bool resolved = false;
    // A member found on a with subject's class adds the hidden variable and then the member, with
    // the member's Previous set to that variable, so the member is taken from the object the with
    // statement stored.
    for (auto it = withList_.rbegin(); it != withList_.rend() && !resolved; ++it) {
        TfsClassVariable* cls = classOf((*it)->TypeName);
        if (!cls) {
            // A Variant's object is known only when the with statement runs:
            // a name that is no symbol is looked up among its members then,
            // rather than refused here or taken for a new variable.
            if ((*it)->Typ == fvtVariant && mode == Mode::Plain && !program->FindSymbol(first.name))
                return deferredDesignator(item, program, (*it)->Name());
            continue;
        }
        if (TfsCustomHelper* member = cls->FindMember(first.name)) {
            addItem(*it, nullptr, nullptr);
            addItem(member, &first, *it);
            resolved = true;
        }
    }
    if (!resolved)
        addItem(findIdentifier(first.name, program), &first, nullptr);

    if (mode == Mode::New) {
        auto* cls = dynamic_cast<TfsClassVariable*>(d->Items.back()->Ref);
        if (!cls)
            throw Exception(msg().ClassRequired);
        TfsCustomHelper* create = cls->FindMember(QStringLiteral("Create"));
        if (!create)
            throw Exception(msg().IdUndeclared + quoted(QStringLiteral("Create")));
        // The arguments written after the class name are the constructor's.
        auto di = std::make_unique<TfsDesignatorItem>();
        di->Ref = create;
        di->Previous = cls;
        // The arguments move from the class item to Create, leaving the class item without
        // arguments.
        di->Args = std::move(d->Items.back()->Args);
        d->Items.push_back(std::move(di));
    }

    for (size_t g = 1; g < groups.size(); ++g) {
        const Group& group = groups[g];
        TfsDesignatorItem& prevItem = *d->Items.back();
        TfsCustomVariable* p = prevItem.Ref;
        const bool index = group.name.isEmpty();
        setPos(item);
        if (index) {
            // An index that follows an IndexMethod with no arguments yet becomes that method's
            // arguments, with Flag set, instead of a new item: in x.Items[2], the 2 goes to Items.
            if (auto* m = dynamic_cast<TfsMethodHelper*>(p); m && m->IndexMethod && prevItem.Args.empty()) {
                prevItem.Flag = true;
                for (const TfrxXMLItem* a : group.args)
                    prevItem.Args.push_back(BuildExpression(*a, program));
                continue;
            }
        }
        TfsVarType kind = p->Typ;
        QString typeName = p->TypeName;
        // A Variant's kind is judged from the value it holds while the program is built: a string
        // allows string indexing, an array allows array indexing, and an object exposes its
        // class's members. Any other non-empty value raises ClassRequired.
        if (kind == fvtVariant) {
            const Variant v = p->StoredValue();
            if (v.isNull() || v.isEmpty()) {
                if (!index)
                    break;
                // The variable gets its array only when the script runs
                // (a := VarArrayCreate(...); a[1] := 5): the index goes
                // through the array helper, which finds the array then.
                // Dropping it would read, or overwrite, the whole variable.
                auto* helper = program->FindSymbol(QStringLiteral("__ArrayHelper"));
                if (!helper)
                    break;
                addItem(helper, &group, p);
                continue;
            }
            if (v.isString()) {
                kind = fvtString;
            } else if (v.isArray()) {
                if (!index)
                    throw Exception(msg().IndexRequired);
                auto* helper = program->FindSymbol(QStringLiteral("__ArrayHelper"));
                if (!helper)
                    throw Exception(msg().ArrayRequired);
                addItem(helper, &group, p);
                continue;
            } else if (v.isObject() && v.toObject()) {
                kind = fvtClass;
                typeName = v.toObject()->ClassName();
            } else {
                throw Exception(msg().ClassRequired);
            }
        }
        // Strings and chars take only an index, which goes through __StringHelper; a member name
        // after a string raises StringError.
        if (kind == fvtString || kind == fvtChar) {
            if (!index)
                throw Exception(msg().StringError);
            auto* helper = program->FindSymbol(QStringLiteral("__StringHelper"));
            if (!helper)
                throw Exception(msg().StringError);
            addItem(helper, &group, p);
        } else if (kind == fvtClass) {
            TfsClassVariable* cls = classOf(typeName);
            // An index on a class object goes to the class's default property, flagged as indexed;
            // a class without one raises ClassError with the type name.
            if (index) {
                if (!cls || !cls->DefProperty)
                    throw Exception(FormatMessage(msg().ClassError, typeName));
                addItem(cls->DefProperty, &group, p);
                d->Items.back()->Flag = true;
                continue;
            }
            TfsCustomVariable* member = cls ? cls->FindMember(group.name) : nullptr;
            // A name that is not a member of the class may be an object owned by the variable's
            // current object, matched by PersistentName without regard to case. It gets a
            // component helper, added to the program as an unnamed symbol. Only the object held at
            // build time is searched.
            if (!member) {
                Persistent* object = p->StoredValue().isObject() ? p->StoredValue().toObject() : nullptr;
                if (object) {
                    for (Persistent* owned : object->OwnedPersistents()) {
                        if (owned && owned->PersistentName().compare(group.name, Qt::CaseInsensitive) == 0) {
                            auto helper = std::make_unique<TfsComponentHelper>(owned->PersistentName(),
                                                                               owned->ClassName(), owned);
                            member = helper.get();
                            program->AddSymbol(QString(), std::move(helper));
                            break;
                        }
                    }
                }
            }
            if (!member)
                throw Exception(msg().IdUndeclared + quoted(group.name));
            addItem(member, &group, p);
        } else if (kind == fvtArray) {
            // A declared array reaches its elements through the helper that declareVariables
            // linked by RefItem.
            if (!index || !p->RefItem)
                throw Exception(msg().ArrayRequired);
            addItem(p->RefItem, &group, p);
        } else {
            throw Exception(msg().ArrayRequired);
        }
    }

    // The last item must be a class or a Variant. TObject's Free is appended with that item as its
    // Previous, so delete x compiles to a call of x.Free.
    if (mode == Mode::Delete) {
        TfsCustomVariable* last = d->Items.back()->Ref;
        if (last->Typ != fvtClass && last->Typ != fvtVariant)
            throw Exception(msg().ClassRequired);
        TfsClassVariable* object = program->FindClassSymbol(QStringLiteral("TObject"));
        TfsCustomHelper* free = object ? object->FindMember(QStringLiteral("Free")) : nullptr;
        if (!free)
            throw Exception(msg().IdUndeclared + quoted(QStringLiteral("Free")));
        addItem(free, nullptr, last);
    }
    d->Finish();
    setPos(item);
    checkArguments(*d, program);
    return d;
}

// Clones the designator's XML and inserts, before its first node, a node naming the with
// statement's hidden variable, so name becomes _WithList_n.name, placed where the name stands.
// When TfsDeferredDesignator calls the resolver, a fresh parser and builder build that chain in
// the captured program, by which time the hidden variable holds an object whose class can be
// searched.
std::unique_ptr<TfsDesignator> TfsProgramBuilder::deferredDesignator(const TfrxXMLItem& item, TfsScript* program,
                                                                     const QString& withVariable)
{
    // The chain as if written after the hidden variable of the with statement.
    std::shared_ptr<TfrxXMLItem> chain = item.Clone();
    int first = 0;
    while (first < chain->Count() && !named(chain->Items(first), "node"))
        ++first;
    const QString pos = first < chain->Count() ? ScriptXml::Prop(chain->Items(first), "pos") : QString();
    chain->InsertItem(first, ScriptXml::Make("node", "text=\"" + ScriptXml::EncodeValue(withVariable) + "\" pos=\""
                                                         + ScriptXml::EncodeValue(pos) + '"'));
    TfsScript* main = main_;
    const QString unit = unitName_;
    return std::make_unique<TfsDeferredDesignator>(program, [chain, program, main, unit, withVariable] {
        // Without an object there are no members: the name is not taken for
        // the with statement's own variable, which would then be written.
        TfsCustomVariable* held = program->FindSymbol(withVariable);
        if (!held || !held->StoredValue().isObject() || !held->StoredValue().toObject())
            throw Exception(msg().ClassRequired);
        TfsILParser parser(main);
        TfsProgramBuilder builder(parser);
        builder.unitName_ = unit;
        return builder.buildDesignator(*chain, program, Mode::Plain);
    });
}

// required is one past the last non-optional parameter, so an optional parameter before a required
// one must still be given: for (a, b = 1, c), required is 3. Missing trailing arguments are filled
// with constant expressions of each parameter's DefValue, so every checked item carries one
// argument per parameter.
void TfsProgramBuilder::checkArguments(TfsDesignator& designator, TfsScript* program)
{
    for (auto& item : designator.Items) {
        TfsCustomVariable* s = item->Ref;
        if (dynamic_cast<TfsDesignator*>(s))
            continue;
        // The array and string helpers take their indices as given.
        if (dynamic_cast<TfsArrayHelper*>(s) || dynamic_cast<TfsStringHelper*>(s)) {
            if (item->Args.empty())
                throw Exception(msg().IndexRequired);
            if (int(item->Args.size()) > s->ParamCount())
                throw Exception(msg().TooManyParams);
            continue;
        }
        int required = 0;
        for (int i = 0; i < s->ParamCount(); ++i)
            if (!s->Params(i)->IsOptional)
                required = i + 1;
        if (int(item->Args.size()) < required)
            throw Exception(msg().NotEnoughParams);
        if (int(item->Args.size()) > s->ParamCount())
            throw Exception(msg().TooManyParams);
        for (int i = 0; i < s->ParamCount(); ++i) {
            TfsParamItem* p = s->Params(i);
            if (size_t(i) >= item->Args.size()) {
                auto def = std::make_unique<TfsExpression>(program);
                def->AddConstWithType(p->DefValue);
                def->FinishExpression();
                item->Args.push_back(std::move(def));
                continue;
            }
            // A macro's arguments reach it as their source text, but they are
            // checked against its parameters all the same: IIF(1, ...) is an
            // error, as IIF(1 = 1, ...) is not.
            checkTypes(p->Typ, p->TypeName, *item->Args[size_t(i)], program);
        }
    }
}
