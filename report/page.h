// Base of the report's direct children: report pages that print, the data
// page that holds non-visual components, and dialog pages.
#pragma once

#include "report/component.h"

class TfrxPage : public TfrxComponent {
    VANTOR_PERSISTENT(TfrxPage)
public:
    explicit TfrxPage(TfrxComponent* owner = nullptr);
};
