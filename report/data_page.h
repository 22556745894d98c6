// The page that holds a report's data sets and other non-visual components
// at their design positions; every loaded report has one, named "Data", first.
#pragma once

#include "report/page.h"

class TfrxDataPage : public TfrxPage {
    VANTOR_PERSISTENT(TfrxDataPage)
public:
    explicit TfrxDataPage(TfrxComponent* owner = nullptr);
};
