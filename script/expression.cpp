/*
 * Builds expression trees as the parser hands over operands and operators, types them once, and
 * evaluates them on each read. TfsExpression starts with a placeholder root above every priority
 * and keeps current_ on the last node attached. Operands, unary operators and '(' hang under
 * current_, and a binary operator is spliced in by climbing past nodes whose priority it does not
 * beat. FinishExpression must follow the last Add call: it drops the placeholder, types every
 * operator and marks which subtrees are Pure, which ReadValue and IsTrue use to try machine
 * integers before Variant arithmetic.
 */
#include "script/expression.h"

#include "core/class_info.h"
#include "core/exception.h"
#include "script/class_variable.h"
#include "script/designator.h"
#include "script/object_reference.h"
#include "script/script.h"
#include "script/script_messages.h"

namespace {

// A lower priority binds tighter: '*' (2) sinks below '+' (3), which sinks below comparisons (4);
// brackets (6) and the root (7) stop every binary operator from climbing past them.
struct OperatorText {
    const char16_t* text;
    TfsOperatorCode op;
    int priority;
};

// Looked up case-insensitively; "strcat" is '+' with StrCat set, and "unminus" is the text the
// parser gives a unary minus.
const OperatorText kOperators[] = {
    {u">", opGreat, 4}, {u"<", opLess, 4}, {u"<=", opLessEq, 4}, {u">=", opGreatEq, 4},
    {u"<>", opNonEq, 4}, {u"=", opEq, 4}, {u"+", opPlus, 3}, {u"strcat", opPlus, 3},
    {u"-", opMinus, 3}, {u"or", opOr, 3}, {u"xor", opXor, 3}, {u"*", opMul, 2},
    {u"/", opDivFloat, 2}, {u"div", opDivInt, 2}, {u"mod", opMod, 2}, {u"and", opAnd, 2},
    {u"shl", opShl, 2}, {u"shr", opShr, 2}, {u"(", opLeftBracket, 6}, {u")", opRightBracket, 5},
    {u"not", opNot, 1}, {u"unminus", opUnMinus, 1}, {u"in", opIn, 4}, {u"is", opIs, 4},
};

constexpr int kRootPriority = 7;

// Any Variant type not listed, an empty one included, is typed as an integer; TfsDesignatorNode
// and TfsSetNode set their own type after this.
TfsVarType kindOfConstant(const Variant& v)
{
    switch (v.type()) {
    case varBoolean: return fvtBool;
    case varSingle: case varDouble: case varCurrency: return fvtFloat;
    case varString: case varOleStr: return fvtString;
    default: return fvtInt;
    }
}

// Relies on opGreat through opEq being consecutive in the operator enum.
bool isComparison(TfsOperatorCode op)
{
    return (op >= opGreat && op <= opEq) || op == opIn || op == opIs;
}

// The operators a Pure node may hold: joining, short-circuit and/or, '/', not, in and is are left
// out, as are all comparisons except the six plain ones.
bool pureOperator(const TfsOperatorNode& op)
{
    if (op.StrCat || op.ShortCircuit)
        return false;
    switch (op.Op) {
    case opNone: case opLeftBracket: case opRightBracket: case opPlus: case opMinus: case opMul: case opDivInt:
    case opMod: case opAnd: case opOr: case opXor: case opShl: case opShr: case opUnMinus:
        return true;
    default:
        return isComparison(op.Op) && op.Op != opIn && op.Op != opIs;
    }
}

// An enum counts as numeric here, but typeOperator refuses the numeric shortcut when the enum is
// on the left.
bool isNumeric(TfsVarType t)
{
    return t == fvtInt || t == fvtFloat || t == fvtInt64 || t == fvtEnum;
}

// Is the object's class `cls` or one of its descendants?
bool isInstance(const Variant& value, const ClassInfo* cls)
{
    if (!value.isObject() || !cls)
        return false;
    Persistent* object = value.toObject();
    return object && object->classInfo().inheritsFrom(*cls);
}

} // namespace

TfsExpressionNode::TfsExpressionNode(TfsVarType typ, int priority)
    : TfsCustomVariable(QString(), typ, QString()), Priority(priority)
{
}

// Frees the left chain one node at a time, so a long left-leaning tree such as a+b+c+... does not
// recurse once per operator; right subtrees are still freed recursively.
TfsExpressionNode::~TfsExpressionNode()
{
    std::unique_ptr<TfsExpressionNode> next = std::move(Left);
    while (next) {
        std::unique_ptr<TfsExpressionNode> after = std::move(next->Left);
        next.reset();
        next = std::move(after);
    }
}

// Fills Left before Right; false when both are taken, which attachOperand turns into an error.
bool TfsExpressionNode::AddNode(std::unique_ptr<TfsExpressionNode> node)
{
    node->Parent = this;
    if (!Left)
        Left = std::move(node);
    else if (!Right)
        Right = std::move(node);
    else
        return false;
    return true;
}

TfsOperandNode::TfsOperandNode(const Variant& value) : TfsExpressionNode(kindOfConstant(value), 0)
{
    value_ = value;
    plainRead_ = true;
    plainSource_ = this;
    Pure = true;
}

// When the designator is a plain variable, reads and writes go straight to Var and skip the
// designator's walk; the node is Pure only if that variable says it is stored plainly.
TfsDesignatorNode::TfsDesignatorNode(std::unique_ptr<TfsDesignator> designator)
    : TfsOperandNode(Variant()), Designator(std::move(designator))
{
    Typ = Designator->Typ;
    TypeName = Designator->TypeName;
    IsReadOnly = Designator->IsReadOnly;
    Var = Designator->PlainVariable();
    plainRead_ = false;
    plainSource_ = Var;
    Pure = Var && Var->StoredIfPlain();
}

TfsDesignatorNode::~TfsDesignatorNode() = default;

Variant TfsDesignatorNode::ReadValue()
{
    return Var ? Var->ReadValue() : Designator->ReadValue();
}

void TfsDesignatorNode::WriteValue(const Variant& value)
{
    if (Var)
        Var->WriteValue(value);
    else
        Designator->WriteValue(value);
}

// A set is never Pure and is typed Variant; `in` reads it through Contains instead.
TfsSetNode::TfsSetNode(std::unique_ptr<TfsSetExpression> set) : TfsOperandNode(Variant()), SetExpression(std::move(set))
{
    Typ = fvtVariant;
    plainRead_ = false;
    plainSource_ = nullptr;
    Pure = false;
}

TfsSetNode::~TfsSetNode() = default;

Variant TfsSetNode::ReadValue()
{
    return SetExpression->ReadValue();
}

TfsOperatorNode::TfsOperatorNode(TfsOperatorCode op, int priority) : TfsExpressionNode(fvtVariant, priority), Op(op) {}

// nullptr for text that names no operator.
std::unique_ptr<TfsOperatorNode> CreateOperatorNode(const QString& text)
{
    for (const OperatorText& o : kOperators) {
        if (text.compare(QStringView(o.text), Qt::CaseInsensitive) == 0) {
            auto node = std::make_unique<TfsOperatorNode>(o.op, o.priority);
            node->StrCat = text.compare(u"strcat", Qt::CaseInsensitive) == 0;
            return node;
        }
    }
    return nullptr;
}

namespace {

// Succeeds only when Peek gives a value without reading and that value is a Variant integer.
inline bool operandInt(const TfsExpressionNode& operand, int32_t& out)
{
    const Variant* v = operand.Peek();
    if (!v || v->type() != varInteger)
        return false;
    out = int32_t(v->rawInteger());
    return true;
}

inline bool nodeInt(const TfsExpressionNode& node, int32_t& out)
{
    return node.IsOperator() ? static_cast<const TfsOperatorNode&>(node).TryIntChain(out) : operandInt(node, out);
}

} // namespace

bool TfsExpressionNode::TryInt(int32_t& out) const
{
    return nodeInt(*this, out);
}

// Descends to the lowest operator of the left chain, starts from its left operand, then climbs
// back through Parent applying IntegerStep with each right operand. For (1+2)*3: the '+' gives 1
// and 2 → 3, then '*' with 3 → 9. A unary operator has no Right and steps with 0. Any failure
// returns false with out untouched.
bool TfsOperatorNode::TryIntChain(int32_t& out) const
{
    if (!Pure)
        return false;
    const TfsOperatorNode* node = this;
    while (node->Left && node->Left->IsOperator())
        node = static_cast<const TfsOperatorNode*>(node->Left.get());
    int32_t value = 0;
    if (!node->Left || !operandInt(*node->Left, value))
        return false;
    for (;;) {
        int32_t right = 0;
        if (node->Right && !nodeInt(*node->Right, right))
            return false;
        if (!IntegerStep(node->Op, value, right, value))
            return false;
        if (node == this)
            break;
        node = static_cast<const TfsOperatorNode*>(node->Parent);
    }
    out = value;
    return true;
}

// Only the six plain comparisons with both sides computable as int32; `in` and `is` reach the
// default and fail.
bool TfsOperatorNode::TryCompare(bool& out) const
{
    int32_t a = 0;
    int32_t b = 0;
    if (!Pure || !isComparison(Op) || !Left || !Right || !nodeInt(*Left, a) || !nodeInt(*Right, b))
        return false;
    switch (Op) {
    case opGreat: out = a > b; return true;
    case opLess: out = a < b; return true;
    case opLessEq: out = a <= b; return true;
    case opGreatEq: out = a >= b; return true;
    case opNonEq: out = a != b; return true;
    case opEq: out = a == b; return true;
    default: return false;
    }
}

// Without the integer shortcut, evaluates like TryIntChain but on Variants: the lowest left
// operand is taken by Peek when both it and the right operand can be peeked, and read otherwise;
// each operator above then applies to the value so far.
Variant TfsOperatorNode::ReadValue()
{
    if (Pure) {
        int32_t i = 0;
        if (TryIntChain(i))
            return Variant(i);
        bool b = false;
        if (TryCompare(b))
            return Variant(b);
    }
    TfsOperatorNode* node = this;
    while (node->Left && node->Left->IsOperator())
        node = static_cast<TfsOperatorNode*>(node->Left.get());
    Variant value;
    const Variant* left = node->Left ? node->Left->Peek() : nullptr;
    if (left && (!node->Right || node->Right->Peek()))
        value = node->apply(*left);
    else
        value = node->apply(node->Left ? node->Left->ReadValue() : Variant());
    while (node != this) {
        node = static_cast<TfsOperatorNode*>(node->Parent);
        value = node->apply(value);
    }
    return value;
}

// The right operand is read here, after the left, so evaluation order is left to right;
// short-circuit and/or read it only when the left does not decide the result. A literal set
// answers `in` by Contains, without building its array.
Variant TfsOperatorNode::apply(const Variant& left)
{
    switch (Op) {
    case opNone: case opLeftBracket: case opRightBracket:
        return left;
    case opNot:
        return VariantNot(left);
    case opUnMinus:
        return VariantNegate(left);
    case opIn:
        if (auto* set = dynamic_cast<TfsSetNode*>(Right.get()))
            return Variant(set->SetExpression->Contains(left));
        return Variant(VariantInSet(left, Right->ReadValue()));
    case opIs:
        return Variant(isInstance(left, IsClass));
    case opAnd:
        if (ShortCircuit)
            return VariantIsTrue(left) ? Right->ReadValue() : left;
        break;
    case opOr:
        if (ShortCircuit)
            return VariantIsTrue(left) ? left : Right->ReadValue();
        break;
    default:
        break;
    }
    if (StrCat)
        return VariantStrCat(left, Right->ReadValue());
    if (const Variant* right = Right->Peek())
        return VariantOperation(Op, left, *right);
    return VariantOperation(Op, left, Right->ReadValue());
}

TfsExpression::TfsExpression(TfsScript* script)
    : TfsCustomVariable(QString(), fvtVariant, QString()), Script(script),
      root_(std::make_unique<TfsOperatorNode>(opNone, kRootPriority)), current_(root_.get())
{
}

TfsExpression::~TfsExpression() = default;

// The new node becomes current_, so the next operand or operator is placed relative to it; AddNode
// fails only when current_ already has two children.
void TfsExpression::attachOperand(std::unique_ptr<TfsExpressionNode> node)
{
    TfsExpressionNode* raw = node.get();
    if (!current_->AddNode(std::move(node)))
        throw Exception(ScriptMessages().IncompatibleTypes);
    current_ = raw;
}

void TfsExpression::AddConstWithType(const Variant& value)
{
    attachOperand(std::make_unique<TfsOperandNode>(value));
}

void TfsExpression::AddDesignator(std::unique_ptr<TfsDesignator> designator)
{
    attachOperand(std::make_unique<TfsDesignatorNode>(std::move(designator)));
}

void TfsExpression::AddSet(std::unique_ptr<TfsSetExpression> set)
{
    attachOperand(std::make_unique<TfsSetNode>(std::move(set)));
}

// The inner tree is moved in whole; the inner expression gets a fresh placeholder so it stays
// valid and can still be destroyed.
void TfsExpression::AddSubExpression(std::unique_ptr<TfsExpression> inner)
{
    std::unique_ptr<TfsExpressionNode> node = std::move(inner->root_);
    inner->root_ = std::make_unique<TfsOperatorNode>(opNone, kRootPriority);
    node->Parent = nullptr;
    attachOperand(std::move(node));
}

// '(' and the unary operators wait for an operand, so they attach like operands and the operand
// becomes their child.
void TfsExpression::AddOperator(std::unique_ptr<TfsOperatorNode> op, const QString& position)
{
    op->SourcePosition = position;
    const TfsOperatorCode code = op->Op;
    if (code == opLeftBracket || code == opNot || code == opUnMinus) {
        attachOperand(std::move(op));
        return;
    }
    // Closing: finds the nearest open bracket above current_ and puts its single child in its
    // place, so a closed group leaves no node behind and acts as one operand for the next
    // operator. No open bracket, or empty brackets, raise.
    if (code == opRightBracket) {
        TfsExpressionNode* n = current_;
        while (n && !(dynamic_cast<TfsOperatorNode*>(n) && static_cast<TfsOperatorNode*>(n)->Op == opLeftBracket))
            n = n->Parent;
        if (!n || !n->Left || !n->Parent)
            throw Exception(ScriptMessages().IncompatibleTypes);
        TfsExpressionNode* parent = n->Parent;
        std::unique_ptr<TfsExpressionNode> child = std::move(n->Left);
        TfsExpressionNode* raw = child.get();
        child->Parent = parent;
        // Replacing the bracket in its parent frees it.
        if (parent->Left.get() == n)
            parent->Left = std::move(child);
        else
            parent->Right = std::move(child);
        current_ = raw;
        return;
    }
    TfsOperatorNode* raw = op.get();
    if (current_ == root_.get()) {
        // A binary operator with nothing before it.
        throw Exception(ScriptMessages().IncompatibleTypes);
    }
    const auto isBracket = [](TfsExpressionNode* n) {
        auto* o = dynamic_cast<TfsOperatorNode*>(n);
        return o && o->Op == opLeftBracket;
    };
    // x is the subtree that becomes the new operator's left operand. For 1*2+3 with current_ on 2:
    // '+' (3) beats '*' (2), so x climbs to '*' and '+' takes it as Left under the root. For
    // 1+2*3, '*' (2) does not beat '+' (3), so x stays 2 and '*' replaces it as the right operand
    // of '+'. Right after '(' there is no x and the operator becomes the bracket's child.
    TfsExpressionNode* x = isBracket(current_) ? nullptr : current_;
    TfsExpressionNode* node = x ? x->Parent : current_;
    while (node->Parent && raw->Priority >= node->Priority) {
        x = node;
        node = node->Parent;
    }
    if (!x) {
        node->AddNode(std::move(op));
    } else {
        std::unique_ptr<TfsExpressionNode>& slot = node->Left.get() == x ? node->Left : node->Right;
        std::unique_ptr<TfsExpressionNode> taken = std::move(slot);
        op->Parent = node;
        taken->Parent = raw;
        op->Left = std::move(taken);
        slot = std::move(op);
    }
    current_ = raw;
}

// Walks the left chain bottom-up, typing each right subtree before its operator, so the first
// error raised is the one evaluation order reaches first.
void TfsExpression::typeNode(TfsExpressionNode* node)
{
    if (!node->IsOperator())
        return;
    auto* top = static_cast<TfsOperatorNode*>(node);
    TfsOperatorNode* op = top;
    while (op->Left && op->Left->IsOperator())
        op = static_cast<TfsOperatorNode*>(op->Left.get());
    // Bottom up, each operator after its right operand: the order in which
    // the first error is found is that of evaluation.
    for (;;) {
        if (op->Right)
            typeNode(op->Right.get());
        typeOperator(op);
        if (op == top)
            return;
        op = static_cast<TfsOperatorNode*>(op->Parent);
    }
}

// ShortCircuit is set for any operator whose operands are both Boolean; apply uses it only for
// and/or, and it keeps the node from being Pure.
void TfsExpression::typeOperator(TfsOperatorNode* op)
{
    if (!op->Left)
        throw Exception(ScriptMessages().IncompatibleTypes);
    const TfsVarType l = op->Left->Typ;
    const TfsVarType r = op->Right ? op->Right->Typ : fvtVariant;
    const QString rName = op->Right ? op->Right->TypeName : QString();
    const TfsOperatorCode code = op->Op;
    const bool binary = code != opNot && code != opUnMinus;
    if (binary && !op->Right)
        throw Exception(ScriptMessages().IncompatibleTypes);
    if (l == fvtBool && r == fvtBool)
        op->ShortCircuit = true;

    bool ok = true;
    // `is` needs a class on the right written as a designator whose first item is a class symbol;
    // that class is kept in IsClass for apply.
    if (code == opIs) {
        ok = l == fvtClass || l == fvtVariant;
        ok = ok && r == fvtClass;
        if (ok) {
            auto* d = dynamic_cast<TfsDesignatorNode*>(op->Right.get());
            auto* cls = d && !d->Designator->Items.empty()
                ? dynamic_cast<TfsClassVariable*>(d->Designator->Items.front()->Ref) : nullptr;
            if (!cls)
                ok = false;
            else
                op->IsClass = cls->ClassRef;
        }
    } else if (code == opIn) {
        ok = true;
    } else if (op->StrCat && (l == fvtChar || l == fvtString)) {
        // Joining takes the text of any value that has one.
        ok = r != fvtClass && r != fvtArray;
    } else {
        // With an enum on the left the pair goes to TypesCompatible, which wants the same enum
        // type or an integer.
        const bool numericPair = isNumeric(l) && isNumeric(r) && l != fvtEnum;
        ok = numericPair || TypesCompatible(Script, l, op->Left->TypeName, r, rName);
        if (l == fvtBool)
            ok = ok && (code == opNonEq || code == opEq || code == opOr || code == opXor || code == opAnd || code == opNot);
        else if (l == fvtChar || l == fvtString)
            ok = ok && ((code >= opGreat && code <= opEq) || code == opPlus);
        else if (l == fvtClass || l == fvtArray)
            ok = ok && (code == opEq || code == opNonEq);
    }
    if (!ok) {
        ErrorAt = op->SourcePosition;
        throw Exception(ScriptMessages().IncompatibleTypes);
    }
    op->Pure = pureOperator(*op) && op->Left->Pure && (!op->Right || op->Right->Pure);
    // Result type: comparisons give Boolean; Integer or Int64 with Float, Float with Integer, and
    // '/' on an Integer or Int64 left give Float (Int64 * Float → Float, 7 / 2 → Float);
    // everything else takes the left operand's type and name.
    if (isComparison(code)) {
        op->Typ = fvtBool;
    } else if (((l == fvtInt || l == fvtInt64) && r == fvtFloat) || (l == fvtFloat && r == fvtInt)
               || (code == opDivFloat && (l == fvtInt || l == fvtInt64))) {
        // A 64-bit integer with a float is a float too: typed as Int64 it
        // would be assigned, unconverted, to an Int64 variable.
        op->Typ = fvtFloat;
    } else {
        op->Typ = l;
        op->TypeName = op->Left->TypeName;
    }
}

// Raises when nothing was added or the placeholder somehow holds a second child; afterwards the
// top node has no parent.
void TfsExpression::FinishExpression()
{
    std::unique_ptr<TfsExpressionNode> top = std::move(root_->Left);
    if (!top || root_->Right)
        throw Exception(ScriptMessages().IncompatibleTypes);
    // An unclosed bracket stays in the tree as a pass-through node.
    top->Parent = nullptr;
    root_ = std::move(top);
    current_ = root_.get();
    typeNode(root_.get());
    Typ = root_->Typ;
    TypeName = root_->TypeName;
    // Only an expression that is a single designator can be written, and only if that designator
    // is writable.
    IsReadOnly = !SingleDesignator() || root_->IsReadOnly;
}

// The plain variable when the expression is one, else the designator node, or the constant node
// itself; nullptr for sets and operators. The casts are ordered because designator and set nodes
// are operand nodes too.
TfsCustomVariable* TfsExpression::SingleSymbol() const
{
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(root_.get()))
        return d->Var ? d->Var : d;
    if (dynamic_cast<TfsSetNode*>(root_.get()))
        return nullptr;
    if (dynamic_cast<TfsOperandNode*>(root_.get()))
        return root_.get();
    return nullptr;
}

TfsDesignator* TfsExpression::SingleDesignator() const
{
    auto* d = dynamic_cast<TfsDesignatorNode*>(root_.get());
    return d ? d->Designator.get() : nullptr;
}

void TfsExpression::ReplaceRoot(std::unique_ptr<TfsExpressionNode> node)
{
    node->Parent = nullptr;
    root_ = std::move(node);
    current_ = root_.get();
}

// A Pure comparison is decided in int32 when possible; anything else goes through ReadValue.
bool TfsExpression::IsTrue()
{
    if (root_->Pure && root_->IsOperator()) {
        bool b = false;
        if (static_cast<TfsOperatorNode*>(root_.get())->TryCompare(b))
            return b;
    }
    return VariantIsTrue(root_->ReadValue());
}

// Writes to a read-only expression are silently dropped.
void TfsExpression::WriteValue(const Variant& value)
{
    if (!IsReadOnly)
        root_->WriteValue(value);
}

TfsSetExpression::TfsSetExpression() : TfsCustomVariable(QString(), fvtVariant, QString()) {}

TfsSetExpression::~TfsSetExpression() = default;

// A null element between two others marks an inclusive range: [1, null, 5] contains 3 and 5; other
// null elements are skipped. Bounds are read on every call.
bool TfsSetExpression::Contains(const Variant& value) const
{
    const size_t n = Elements.size();
    for (size_t i = 0; i < n; ++i) {
        if (!Elements[i])
            continue;
        if (i + 2 < n && !Elements[i + 1] && Elements[i + 2]) {
            const Variant low = Elements[i]->ReadValue();
            const Variant high = Elements[i + 2]->ReadValue();
            if (VariantCompare(low, value) <= 0 && VariantCompare(value, high) <= 0)
                return true;
            i += 2;
            continue;
        }
        if (VariantEquals(value, Elements[i]->ReadValue()))
            return true;
    }
    return false;
}

// Range markers come out as null entries, so the array holds the gaps a range leaves.
Variant TfsSetExpression::ReadValue()
{
    std::vector<Variant> values;
    values.reserve(Elements.size());
    for (const auto& e : Elements)
        values.push_back(e ? e->ReadValue() : Variant::null());
    return Variant::arrayOf(values);
}

// A Variant source fits every target but a constructor. A class target needs both type names to
// resolve to class symbols and the source class to inherit from the target; an enum target takes
// integers or the same enum name, compared case-insensitively.
bool TypesCompatible(const TfsScript* script, TfsVarType target, const QString& targetType, TfsVarType source,
                     const QString& sourceType)
{
    if (source == fvtVariant && target != fvtConstructor)
        return true;
    switch (target) {
    // A 64-bit integer takes what an Integer takes; refusing everything
    // would leave an Int64 variable that nothing can ever be assigned to.
    case fvtInt: case fvtInt64: return source == fvtInt || source == fvtEnum || source == fvtInt64;
    case fvtBool: return source == fvtBool;
    // A 64-bit integer is a whole number as an Integer is: a float takes it
    // (f := i, Sqrt(i)) as it takes the product of it with a float.
    case fvtFloat: return source == fvtInt || source == fvtFloat || source == fvtInt64;
    case fvtChar: case fvtString: return source == fvtChar || source == fvtString;
    case fvtClass: {
        if (source != fvtClass)
            return false;
        const TfsClassVariable* t = script ? script->FindClassSymbol(targetType) : nullptr;
        const TfsClassVariable* s = script ? script->FindClassSymbol(sourceType) : nullptr;
        return t && s && s->ClassRef && t->ClassRef && s->ClassRef->inheritsFrom(*t->ClassRef);
    }
    case fvtArray: return source == fvtArray;
    case fvtVariant: return true;
    case fvtEnum:
        return source == fvtInt || source == fvtInt64
            || (source == fvtEnum && targetType.compare(sourceType, Qt::CaseInsensitive) == 0);
    default: return false;
    }
}

// Class and enum types answer with their own type name; any type not listed reads as "Variant".
QString KindName(TfsVarType typ, const QString& typeName)
{
    switch (typ) {
    case fvtInt: return QStringLiteral("Integer");
    case fvtBool: return QStringLiteral("Boolean");
    case fvtFloat: return QStringLiteral("Extended");
    case fvtChar: return QStringLiteral("Char");
    case fvtString: return QStringLiteral("String");
    case fvtArray: return QStringLiteral("Array");
    case fvtInt64: return QStringLiteral("Int64");
    case fvtClass: case fvtEnum: return typeName;
    default: return QStringLiteral("Variant");
    }
}
