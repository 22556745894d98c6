// A placeholder on a band that makes the engine run another report page in
// its place; it exists only in the design and draws only there.
#pragma once

#include "report/view.h"

class TfrxReportPage;

class TfrxSubreport : public TfrxView {
    VANTOR_PERSISTENT(TfrxSubreport)
public:
    explicit TfrxSubreport(TfrxComponent* owner = nullptr);

    // The page this subreport runs; nullptr once that page has left the
    // subreport's report, so a freed page is never reached through here.
    TfrxReportPage* ReportPage() const;
    void SetReportPage(TfrxReportPage* page);
    bool PrintOnParent = false;

    void Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;

private:
    TfrxReportPage* page_ = nullptr;
};
