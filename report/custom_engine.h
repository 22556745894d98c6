// The engine as the rest of the report sees it: the prepared-pages store asks
// where it stands and which pass runs, scripts reach it as "Engine", the
// aggregate functions read its totals, and the report runs it.
#pragma once

#include "core/class_info.h"
#include "core/variant.h"

#include <QString>

#include <memory>
#include <vector>

class TfrxAggregateList;
class TfrxBand;
class TfrxComponent;
class TfrxCustomPreviewPages;
class TfrxReport;

// Scripts see the published position and pass state as properties of "Engine".
class TfrxCustomEngine : public Persistent {
    VANTOR_PERSISTENT(TfrxCustomEngine)
public:
    TfrxCustomEngine();
    ~TfrxCustomEngine() override;

    // Prepares the report's pages into its store; false when the run failed
    // or was stopped before anything was made. This base has no report to
    // run and makes nothing.
    virtual bool Run() { return false; }
    virtual bool Running() const { return running_; }

    // The position on the current page, relative to its printable area.
    virtual double CurX() const { return curX_; }
    virtual void SetCurX(double value) { curX_ = value; }
    virtual double CurY() const { return curY_; }
    virtual void SetCurY(double value) { curY_ = value; }
    virtual int CurColumn() const { return curColumn_; }
    virtual void SetCurColumn(int value) { curColumn_ = value; }
    virtual int CurVColumn() const { return curVColumn_; }
    virtual void SetCurVColumn(int value) { curVColumn_ = value; }
    // The printable area of the current page.
    virtual double PageHeight() const { return pageHeight_; }
    virtual void SetPageHeight(double value) { pageHeight_ = value; }
    virtual double PageWidth() const { return pageWidth_; }
    virtual void SetPageWidth(double value) { pageWidth_ = value; }

    // The report runs twice (EngineOptions.DoublePass) and this is the second run.
    virtual bool DoublePass() const { return false; }
    virtual bool FinalPass() const { return finalPass_; }
    virtual void SetFinalPass(bool value) { finalPass_ = value; }
    // The page count of the first pass.
    virtual int TotalPages() const { return totalPages_; }
    virtual void SetTotalPages(int value) { totalPages_ = value; }
    // True while a band is evaluated a second time.
    virtual bool SecondScriptCall() const { return secondScriptCall_; }
    virtual void SetSecondScriptCall(bool value) { secondScriptCall_ = value; }
    // Date and time the run started (days since 30 December 1899).
    virtual double StartDate() const { return startDate_; }
    virtual void SetStartDate(double value) { startDate_ = value; }
    virtual double StartTime() const { return startTime_; }
    virtual void SetStartTime(double value) { startTime_ = value; }

    // Page and band operations; outside a run there is no page to act on.
    virtual void EndPage() {}
    virtual void NewColumn() {}
    virtual void NewPage() {}
    virtual void ShowBand(TfrxBand*) {}
    // Shows every band of that class name on the current page.
    virtual void ShowBandByClass(const QString&) {}
    virtual double HeaderHeight() { return 0; }
    virtual double FooterHeight() { return 0; }
    virtual double FreeSpace() { return 0; }
    // The value of an aggregate written as a function call, e.g. SUM(<a>, Band1).
    virtual Variant AggregateValue(const QString&, const QString&, TfrxBand*, int) { return Variant::null(); }
    virtual TfrxAggregateList& Aggregates() { return *aggregates_; }
    // Ends the run after the current band, as the operator's cancel does.
    virtual void StopReport() {}

    // Objects told of every data row through their OnNotify, with the data
    // band as sender. The list holds no ownership: an object freed while it
    // is listed must be removed first. The report empties it before each run.
    void AddToNotifyList(TfrxComponent* object);
    void RemoveFromNotifyList(TfrxComponent* object);
    void ClearNotifyList() { notifyList_.clear(); }
    const std::vector<TfrxComponent*>& NotifyList() const { return notifyList_; }
    // Raises OnNotify on every listed object. An object may remove itself or
    // another one meanwhile; one removed before its turn is not told.
    void NotifyAll(TfrxComponent* sender);

protected:
    bool running_ = false;
    double curX_ = 0, curY_ = 0;
    int curColumn_ = 1, curVColumn_ = 0;
    double pageHeight_ = 0, pageWidth_ = 0;
    bool finalPass_ = true;
    int totalPages_ = 0;
    bool secondScriptCall_ = false;
    double startDate_ = 0, startTime_ = 0;

private:
    std::unique_ptr<TfrxAggregateList> aggregates_;
    std::vector<TfrxComponent*> notifyList_;
};
