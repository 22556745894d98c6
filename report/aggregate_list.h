// The accumulators behind SUM, AVG, MIN, MAX and COUNT in footers: one item
// per call, fed with a row each time its data band prints, answered when the
// footer's text is evaluated.
#pragma once

#include "core/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TfrxBand;
class TfrxCustomMemoView;
class TfrxReport;

enum TfrxAggregateFunction { agSum, agAvg, agMin, agMax, agCount };

// The aggregate calls of an expression text ("SUM(<x>) / COUNT(MasterData1)"),
// outside quoted text, including those in the report variables it names.
QStringList FindAggregateCalls(const QString& expression, const TfrxReport* report);

// SUM, AVG, MIN, MAX by name in any letter case; anything else is COUNT.
TfrxAggregateFunction AggregateFunctionOf(const QString& name);

struct TfrxAggregateItem {
    TfrxAggregateFunction Function = agSum;
    QString Expression; // empty for COUNT
    TfrxBand* DataBand = nullptr;
    TfrxBand* ParentBand = nullptr;
    TfrxReport* Report = nullptr;
    QString ObjectName;
    QString CallText;
    bool CountInvisible = false; // flags bit 0
    bool Running = false;        // flags bit 1: footers do not reset it
    bool IsPageFooter = false;
    bool Keeping = false;

    int Count = 0;
    Variant Value = Variant::null();
    int LastCount = 0;
    Variant LastValue = Variant::null();
    int KeepCount = 0;
    Variant KeepValue = Variant::null();
    // Where a data band's block that may be kept with its footer began: the
    // totals then, and the rows counted since, so that the block can be
    // taken out of a page's totals when it moves on.
    struct KeepMark {
        const void* Band = nullptr; // the data band, or whatever else names the block
        int CountBefore = 0;
        Variant ValueBefore = Variant::null();
        int CountSince = 0;
        Variant ValueSince = Variant::null();
        // Already counts the provisional rows (another band's dropped block).
        bool HoldsKept = false;
    };
    std::vector<KeepMark> KeepMarks;
    int ColumnIndex = 0;
    // Per-column totals for vertical layouts, grown as columns appear.
    std::vector<Variant> ColumnValues;
    std::vector<int> ColumnCounts;

    // Adds one row: the expression evaluated in the object's context (Null
    // for COUNT). Rows of an invisible band count only with CountInvisible.
    void AddRow(bool bandVisible);
    // Adds an already evaluated row value.
    void AddValue(const Variant& rowValue);
    void Undo();
    // Skipped for a running total that has counted rows, unless forced.
    void Reset(bool force = false);
    void StartKeeping();
    void EndKeeping();
    void MarkKeepStart(const void* band);
    void ForgetKeepStart(const void* band);
    // Moves the rows counted since the band's mark out of the totals into
    // the provisional ones, from where EndKeeping adds them back.
    void DropKeptValues(const void* band);
    // AVG divides, COUNT counts; a total with no rows is 0, never Null.
    Variant GetValue() const;
};

class TfrxAggregateList {
public:
    explicit TfrxAggregateList(TfrxReport* report) : report_(report) {}

    // An item for a call text such as "SUM(<x>, MasterData1, 2)". The band
    // argument names a report object; without one the default band is used.
    TfrxAggregateItem& AddAggregate(const QString& callText, TfrxBand* defaultDataBand, TfrxBand* parentBand,
                                    const QString& objectName, bool parentIsPageFooter);
    // Creates an item for every aggregate call in the object's bracketed
    // expressions, following report variables named there (each variable
    // once, so variables naming one another end the scan).
    void AddAggregatesOf(const TfrxCustomMemoView& memo, TfrxBand* defaultDataBand, TfrxBand* parentBand,
                         bool parentIsPageFooter);
    void ClearAggregates() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TfrxAggregateItem& Items(int index) const { return *items_.at(size_t(index)); }

    void AddRowValues(TfrxBand* band, int column = 0);
    void UndoLastValue(TfrxBand* band);
    void ResetBand(TfrxBand* parentBand);
    void ResetAll();
    void StartKeeping();
    void EndKeeping();
    // A data band kept with its footer remembers where each of its rows
    // began; when the last row and the footer move to the next page, the
    // page-footer totals give that row back to the page it now prints on.
    void MarkKeepStart(const void* band);
    void ForgetKeepStart(const void* band);
    void DropKeptValues(const void* band);
    Variant FindAggregateValue(TfrxBand* parentBand, int column, int flags, TfrxBand* band,
                               const QString& expression, const QString& functionName);

private:
    TfrxReport* report_;
    std::vector<std::unique_ptr<TfrxAggregateItem>> items_;
};
