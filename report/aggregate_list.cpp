/*
 * Keeps the running totals for aggregate calls found in report text. AddAggregatesOf and
 * FindAggregateCalls scan bracketed expressions, following report variables, and AddAggregate
 * parses each call into an item holding its function, expression, data band and flags. The engine
 * feeds rows through AddRowValues, clears totals with ResetBand or ResetAll, and reads them with
 * FindAggregateValue. Page-footer items also hold provisional totals between StartKeeping and
 * EndKeeping, while per-band marks let DropKeptValues move a kept block's rows out of the page's
 * totals into the provisional ones.
 */
#include "report/aggregate_list.h"

#include "report/band.h"
#include "report/bracket_expansion.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "script/variant_ops.h"

#include <QStringList>

#include <algorithm>

namespace {

// Merges one value into a total the way the function combines rows.
void merge(Variant& total, const Variant& value, TfrxAggregateFunction function)
{
    // The first non-Null value becomes the total as it stands, for every function; a Null row
    // after that leaves the total alone.
    if (total.isNull()) {
        total = value;
        return;
    }
    if (value.isNull())
        return;
    // AVG only sums here and divides in finalValue; COUNT keeps no value because its callers count
    // rows separately.
    switch (function) {
    case agSum:
    case agAvg: total = VariantOperation(opPlus, total, value); break;
    case agMin:
        if (VariantCompare(value, total) < 0)
            total = value;
        break;
    case agMax:
        if (VariantCompare(value, total) > 0)
            total = value;
        break;
    case agCount: break;
    }
}

// Turns a merged total into the answer: COUNT yields the count, AVG divides the sum by it (a sum
// of 10 over 4 rows gives 2.5), and a Null result, such as MIN over no rows, becomes 0.
Variant finalValue(TfrxAggregateFunction function, const Variant& value, int count)
{
    Variant result;
    if (function == agCount)
        result = Variant(count);
    else if (function == agAvg)
        result = value.isNull() || count == 0 ? Variant::null() : VariantOperation(opDivFloat, value, Variant(count));
    else
        result = value;
    return result.isNull() ? Variant(0) : result;
}

// Splits at commas outside quotes and at parenthesis depth one: the
// arguments of "SUM(a, f(b, c), 2)" are "a", "f(b, c)" and "2".
QStringList argumentsOf(const QString& call)
{
    QStringList args;
    const qsizetype open = call.indexOf(QLatin1Char('('));
    if (open < 0)
        return args;
    int depth = 0;
    QChar quote;
    QString current;
    for (qsizetype i = open; i < call.size(); ++i) {
        const QChar c = call[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            // The opening parenthesis raises depth to one and is not kept; nested parentheses are
            // copied into the current argument.
            if (++depth == 1)
                continue;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0)
                break;
        } else if (c == QLatin1Char(',') && depth == 1 && args.size() < 2) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last argument is added even when empty, so "COUNT()" yields one empty string, while text
    // with no parenthesis yields none.
    args << current.trimmed();
    return args;
}

TfrxBand* bandNamed(TfrxReport* report, const QString& name)
{
    // Gives null for an empty name or for an object that is not a band, so the caller falls back
    // to the default data band.
    if (!report || name.isEmpty())
        return nullptr;
    return dynamic_cast<TfrxBand*>(report->FindObject(name));
}

bool isAggregateName(const QString& name)
{
    const QString n = name.toUpper();
    return n == QLatin1String("SUM") || n == QLatin1String("AVG") || n == QLatin1String("MIN") ||
           n == QLatin1String("MAX") || n == QLatin1String("COUNT");
}

// The position just past the parenthesis that closes the one at `open`, quotes
// respected; the text's end when it is never closed.
qsizetype pastClosing(const QString& text, qsizetype open)
{
    // The parenthesis at open raises depth to one, so the matching close is found past nested
    // calls and past parentheses inside quotes.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

void scanCalls(const QString& text, const TfrxReport* report, QStringList& visited, QStringList& calls)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Quoted text is skipped whole; an unclosed quote ends the scan.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? text.size() : end + 1;
            continue;
        }
        if (!(c.isLetter() || c == QLatin1Char('_'))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_')))
            ++end;
        const QString name = text.mid(i, end - i);
        qsizetype next = end;
        while (next < text.size() && text[next].isSpace())
            ++next;
        // An aggregate name counts only when a parenthesis follows, spaces allowed between; the
        // whole call is taken through its closing parenthesis and scanning resumes after it, so
        // aggregates nested in its arguments are not listed on their own.
        if (isAggregateName(name) && next < text.size() && text[next] == QLatin1Char('(')) {
            const qsizetype past = pastClosing(text, next);
            calls << text.mid(i, past - i).trimmed();
            i = past;
            continue;
        }
        // The visited list is shared across the whole recursion and compared ignoring case, so a
        // variable reached again through another one is not rescanned.
        if (report && !visited.contains(name, Qt::CaseInsensitive)) {
            const int index = report->Variables().IndexOf(name);
            if (index >= 0) {
                visited << name;
                scanCalls(report->Variables().Items(index)->Value.toString(), report, visited, calls);
            }
        }
        i = end;
    }
}

} // namespace

QStringList FindAggregateCalls(const QString& expression, const TfrxReport* report)
{
    // Each call starts with an empty visited list, so variables are followed afresh for every
    // expression.
    QStringList visited;
    QStringList calls;
    scanCalls(expression, report, visited, calls);
    return calls;
}

void TfrxAggregateList::AddAggregatesOf(const TfrxCustomMemoView& memo, TfrxBand* defaultDataBand,
                                        TfrxBand* parentBand, bool parentIsPageFooter)
{
    const TfrxDelimiters delimiters = SplitDelimiters(memo.ExpressionDelimiters);
    // Without an opening delimiter there are no bracketed expressions to scan.
    if (delimiters.Open.isEmpty())
        return;
    QString text = memo.Text();
    QStringList expressions;
    // Expansion is the scanner that finds the brackets; the text itself is a copy.
    ExpandText(text, delimiters.Open, delimiters.Close, [&expressions](const QString& expression) {
        expressions << expression;
        return QString();
    });
    // Each call found becomes its own item, so the same call written twice in one memo yields two
    // items.
    for (const QString& expression : expressions)
        for (const QString& call : FindAggregateCalls(expression, report_))
            AddAggregate(call, defaultDataBand, parentBand, memo.Name(), parentIsPageFooter);
}

TfrxAggregateFunction AggregateFunctionOf(const QString& name)
{
    // Trimmed before comparing, so " sum " maps to agSum; an unknown or empty name falls through
    // to COUNT.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("SUM"))
        return agSum;
    if (n == QLatin1String("AVG"))
        return agAvg;
    if (n == QLatin1String("MIN"))
        return agMin;
    if (n == QLatin1String("MAX"))
        return agMax;
    return agCount;
}

void TfrxAggregateItem::AddRow(bool bandVisible)
{
    if (!bandVisible && !CountInvisible)
        return;
    Variant rowValue = Variant::null();
    // CurObject is set first so the expression is evaluated in the memo's context; COUNT skips
    // evaluation and adds a Null row, which still counts.
    if (Function != agCount && Report) {
        Report->CurObject = ObjectName;
        rowValue = Report->EvaluateExpression(Expression);
    }
    AddValue(rowValue);
}

void TfrxAggregateItem::AddValue(const Variant& rowValue)
{
    // Booleans become 1 or 0, so SUM of a condition counts its true rows; only AVG leaves Null
    // rows out of its count.
    const Variant v = rowValue.type() == varBoolean ? Variant(rowValue.toBool() ? 1 : 0) : rowValue;
    const bool counts = !(Function == agAvg && v.isNull());
    // A column index of one or more routes the row to that column's total, growing both vectors
    // with Null and zero slots; such rows bypass Undo and the keep marks.
    if (ColumnIndex >= 1) {
        if (ColumnValues.size() <= size_t(ColumnIndex)) {
            ColumnValues.resize(size_t(ColumnIndex) + 1, Variant::null());
            ColumnCounts.resize(size_t(ColumnIndex) + 1, 0);
        }
        if (counts)
            ++ColumnCounts[size_t(ColumnIndex)];
        merge(ColumnValues[size_t(ColumnIndex)], v, Function);
    } else if (Keeping) {
        if (counts)
            ++KeepCount;
        merge(KeepValue, v, Function);
    } else {
        // The totals before this row are saved so Undo can take back exactly one row; each keep
        // mark also records the row as counted since its start.
        LastCount = Count;
        LastValue = Value;
        if (counts)
            ++Count;
        merge(Value, v, Function);
        for (KeepMark& mark : KeepMarks) {
            if (counts)
                ++mark.CountSince;
            merge(mark.ValueSince, v, Function);
        }
    }
}

void TfrxAggregateItem::Undo()
{
    // Restores only the main totals saved by the last AddValue; column totals and keep marks keep
    // the row, and a second Undo changes nothing more.
    Count = LastCount;
    Value = LastValue;
}

void TfrxAggregateItem::Reset(bool force)
{
    // ResetAll passes force, which clears running totals as well.
    if (!force && Running && Count != 0)
        return;
    // KeepCount and KeepValue are left untouched, so rows being kept survive the reset.
    Count = 0;
    Value = Variant::null();
    ColumnValues.clear();
    ColumnCounts.clear();
    // What a page's totals held is gone with the page: a kept block can
    // only take back rows counted after this.
    for (KeepMark& mark : KeepMarks)
        mark = KeepMark{mark.Band};
}

void TfrxAggregateItem::StartKeeping()
{
    // From here on AddValue sends rows to these provisional totals instead of Count and Value.
    KeepCount = 0;
    KeepValue = Variant::null();
    Keeping = true;
}

void TfrxAggregateItem::EndKeeping()
{
    // Kept rows join the totals and every mark not already holding them; each HoldsKept flag is
    // then cleared for the next keeping round.
    Count += KeepCount;
    merge(Value, KeepValue, Function);
    for (KeepMark& mark : KeepMarks) {
        if (!mark.HoldsKept) {
            mark.CountSince += KeepCount;
            merge(mark.ValueSince, KeepValue, Function);
        }
        mark.HoldsKept = false;
    }
    KeepCount = 0;
    KeepValue = Variant::null();
    Keeping = false;
}

void TfrxAggregateItem::MarkKeepStart(const void* band)
{
    // One mark per band: a new band gets a mark appended, an existing one is overwritten with the
    // current totals and nothing counted since.
    auto it = std::find_if(KeepMarks.begin(), KeepMarks.end(), [band](const KeepMark& m) { return m.Band == band; });
    if (it == KeepMarks.end())
        it = KeepMarks.insert(KeepMarks.end(), KeepMark{band});
    *it = KeepMark{band, Count, Value, 0, Variant::null()};
}

void TfrxAggregateItem::ForgetKeepStart(const void* band)
{
    KeepMarks.erase(std::remove_if(KeepMarks.begin(), KeepMarks.end(), [band](const KeepMark& m) { return m.Band == band; }),
                    KeepMarks.end());
}

void TfrxAggregateItem::DropKeptValues(const void* band)
{
    auto it = std::find_if(KeepMarks.begin(), KeepMarks.end(), [band](const KeepMark& m) { return m.Band == band; });
    // Does nothing unless keeping is on and the band has a mark.
    if (it == KeepMarks.end() || !Keeping)
        return;
    // For a mark taken at Count 10 with 3 rows counted since, Count goes back to 10 and KeepCount
    // grows by 3, so EndKeeping later adds those rows on the page where they print.
    const KeepMark dropped = *it;
    Count = dropped.CountBefore;
    Value = dropped.ValueBefore;
    KeepCount += dropped.CountSince;
    merge(KeepValue, dropped.ValueSince, Function);
    // The other marks still count the dropped rows; EndKeeping must not add
    // them twice unless a page's reset has emptied those marks meanwhile.
    for (KeepMark& mark : KeepMarks)
        mark.HoldsKept = mark.Band != band;
    *it = KeepMark{band, Count, Value, 0, Variant::null()};
}

Variant TfrxAggregateItem::GetValue() const
{
    // Column totals are used only when a column is selected and some column has rows; a column
    // beyond those grown yields the empty answer, 0.
    if (ColumnIndex >= 1 && !ColumnValues.empty()) {
        const size_t i = size_t(ColumnIndex);
        if (i >= ColumnValues.size())
            return finalValue(Function, Variant::null(), 0);
        return finalValue(Function, ColumnValues[i], ColumnCounts[i]);
    }
    return finalValue(Function, Value, Count);
}

TfrxAggregateItem& TfrxAggregateList::AddAggregate(const QString& callText, TfrxBand* defaultDataBand,
                                                   TfrxBand* parentBand, const QString& objectName,
                                                   bool parentIsPageFooter)
{
    auto item = std::make_unique<TfrxAggregateItem>();
    const QString call = callText.trimmed();
    item->CallText = call;
    // The function name is the text before the first parenthesis.
    item->Function = AggregateFunctionOf(call.left(call.indexOf(QLatin1Char('('))));
    const QStringList args = argumentsOf(call);
    const auto arg = [&args](int i) { return i < args.size() ? args[i] : QString(); };
    // COUNT's arguments start with the band, the others' with the expression: "SUM(<x>,
    // MasterData1, 2)" gives expression "<x>", band MasterData1 and flags 2, setting Running,
    // while "COUNT(MasterData1, 1)" also counts rows of invisible bands.
    const int first = item->Function == agCount ? 0 : 1;
    if (item->Function != agCount)
        item->Expression = arg(0);
    item->DataBand = bandNamed(report_, arg(first));
    if (!item->DataBand)
        item->DataBand = defaultDataBand;
    // A missing or non-numeric flags argument gives 0, with neither flag set.
    const int flags = arg(first + 1).isEmpty() ? 0 : arg(first + 1).toInt();
    item->CountInvisible = flags & 1;
    item->Running = flags & 2;
    item->ParentBand = parentBand;
    item->IsPageFooter = parentIsPageFooter;
    item->Report = report_;
    item->ObjectName = objectName;
    items_.push_back(std::move(item));
    return *items_.back();
}

void TfrxAggregateList::AddRowValues(TfrxBand* band, int column)
{
    for (auto& item : items_) {
        if (item->DataBand != band)
            continue;
        // The column is stored on the item before the row is added, so AddValue takes the column
        // path for column one and above.
        item->ColumnIndex = column;
        item->AddRow(band->Visible());
    }
}

void TfrxAggregateList::UndoLastValue(TfrxBand* band)
{
    for (auto& item : items_)
        if (item->DataBand == band)
            item->Undo();
}

void TfrxAggregateList::ResetBand(TfrxBand* parentBand)
{
    // An ordinary reset, so running totals that have rows keep counting across footers.
    for (auto& item : items_)
        if (item->ParentBand == parentBand)
            item->Reset();
}

void TfrxAggregateList::ResetAll()
{
    for (auto& item : items_)
        item->Reset(true);
}

void TfrxAggregateList::StartKeeping()
{
    // Only page-footer items keep provisional totals.
    for (auto& item : items_)
        if (item->IsPageFooter)
            item->StartKeeping();
}

void TfrxAggregateList::EndKeeping()
{
    // Items no longer keeping are skipped, so a second call adds nothing twice.
    for (auto& item : items_)
        if (item->IsPageFooter && item->Keeping)
            item->EndKeeping();
}

void TfrxAggregateList::MarkKeepStart(const void* band)
{
    for (auto& item : items_)
        if (item->IsPageFooter)
            item->MarkKeepStart(band);
}

void TfrxAggregateList::ForgetKeepStart(const void* band)
{
    // Walks every item, though only page-footer items receive marks.
    for (auto& item : items_)
        item->ForgetKeepStart(band);
}

void TfrxAggregateList::DropKeptValues(const void* band)
{
    for (auto& item : items_)
        if (item->IsPageFooter)
            item->DropKeptValues(band);
}

Variant TfrxAggregateList::FindAggregateValue(TfrxBand* parentBand, int column, int flags, TfrxBand* band,
                                              const QString& expression, const QString& functionName)
{
    const TfrxAggregateFunction function = AggregateFunctionOf(functionName);
    const QString wanted = expression.trimmed();
    // The first item matching parent band, function, expression ignoring case, data band when one
    // is given and both flag bits answers; no match yields Null, not 0.
    for (auto& item : items_) {
        if (item->ParentBand != parentBand || item->Function != function)
            continue;
        if (item->Expression.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (band && item->DataBand != band)
            continue;
        if (item->CountInvisible != bool(flags & 1) || item->Running != bool(flags & 2))
            continue;
        // Setting the column before reading selects that column's total.
        item->ColumnIndex = column;
        return item->GetValue();
    }
    return Variant::null();
}
