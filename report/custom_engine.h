// The engine as the rest of the report sees it: the prepared-pages store asks
// where it stands and which pass runs, scripts reach it as "Engine", the
// aggregate functions read its totals, and the report runs it.
#pragma once

#include "core/variant.h"

#include <QString>

class TfrxAggregateList;
class TfrxBand;
class TfrxCustomPreviewPages;
class TfrxReport;

class TfrxCustomEngine {
public:
    virtual ~TfrxCustomEngine() = default;

    // Prepares the report's pages into its store; false when the run failed
    // or was stopped before anything was made.
    virtual bool Run() = 0;
    virtual bool Running() const = 0;

    // The position on the current page, relative to its printable area.
    virtual double CurX() const = 0;
    virtual void SetCurX(double value) = 0;
    virtual double CurY() const = 0;
    virtual void SetCurY(double value) = 0;
    virtual int CurColumn() const = 0;
    virtual void SetCurColumn(int value) = 0;
    virtual int CurVColumn() const = 0;
    virtual void SetCurVColumn(int value) = 0;
    // The printable area of the current page.
    virtual double PageHeight() const = 0;
    virtual void SetPageHeight(double value) = 0;
    virtual double PageWidth() const = 0;
    virtual void SetPageWidth(double value) = 0;

    // The report runs twice (EngineOptions.DoublePass) and this is the second run.
    virtual bool DoublePass() const = 0;
    virtual bool FinalPass() const = 0;
    virtual void SetFinalPass(bool value) = 0;
    // The page count of the first pass.
    virtual int TotalPages() const = 0;
    virtual void SetTotalPages(int value) = 0;
    // True while a band is evaluated a second time.
    virtual bool SecondScriptCall() const = 0;
    virtual void SetSecondScriptCall(bool value) = 0;
    // Date and time the run started (days since 30 December 1899).
    virtual double StartDate() const = 0;
    virtual double StartTime() const = 0;

    virtual void EndPage() = 0;
    virtual void NewColumn() = 0;
    virtual void NewPage() = 0;
    virtual void ShowBand(TfrxBand* band) = 0;
    // Shows every band of that class name on the current page.
    virtual void ShowBandByClass(const QString& className) = 0;
    virtual double HeaderHeight() = 0;
    virtual double FooterHeight() = 0;
    virtual double FreeSpace() = 0;
    // The value of an aggregate written as a function call, e.g. SUM(<a>, Band1).
    virtual Variant AggregateValue(const QString& functionName, const QString& expression,
                                   TfrxBand* band, int flags) = 0;
    virtual TfrxAggregateList& Aggregates() = 0;
    // Ends the run after the current band, as the operator's cancel does.
    virtual void StopReport() = 0;
};
