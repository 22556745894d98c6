// The band kinds other than data bands, each printed at its own moment of a
// report run (report/page title and summary, headers and footers, groups,
// child bands, columns, overlays) and the null band the engine prints loose
// page objects in.
#pragma once

#include "report/band.h"

class TfrxReportTitle : public TfrxBand {
    VANTOR_PERSISTENT(TfrxReportTitle)
public:
    using TfrxBand::TfrxBand;
};

class TfrxReportSummary : public TfrxBand {
    VANTOR_PERSISTENT(TfrxReportSummary)
public:
    using TfrxBand::TfrxBand;
};

class TfrxPageHeader : public TfrxBand {
    VANTOR_PERSISTENT(TfrxPageHeader)
public:
    using TfrxBand::TfrxBand;
    bool PrintOnFirstPage = true;
};

class TfrxPageFooter : public TfrxBand {
    VANTOR_PERSISTENT(TfrxPageFooter)
public:
    using TfrxBand::TfrxBand;
    bool PrintOnFirstPage = true;
    bool PrintOnLastPage = true;
};

class TfrxHeader : public TfrxBand {
    VANTOR_PERSISTENT(TfrxHeader)
public:
    using TfrxBand::TfrxBand;
    bool ReprintOnNewPage = false;
};

class TfrxFooter : public TfrxBand {
    VANTOR_PERSISTENT(TfrxFooter)
public:
    using TfrxBand::TfrxBand;
};

class TfrxGroupHeader : public TfrxBand {
    VANTOR_PERSISTENT(TfrxGroupHeader)
public:
    using TfrxBand::TfrxBand;
    QString Condition; // expression whose change starts a new group
    bool DrillDown = false;
    bool ExpandDrillDown = false;
    bool KeepTogether = false;
    bool ReprintOnNewPage = false;
    bool ResetPageNumbers = false;
    bool ShowFooterIfDrillDown = false;
    bool ShowChildIfDrillDown = false;
    QString DrillName;
};

class TfrxGroupFooter : public TfrxBand {
    VANTOR_PERSISTENT(TfrxGroupFooter)
public:
    using TfrxBand::TfrxBand;
    bool HideIfSingleDataRecord = false;
};

class TfrxChild : public TfrxBand {
    VANTOR_PERSISTENT(TfrxChild)
public:
    using TfrxBand::TfrxBand;
};

class TfrxColumnHeader : public TfrxBand {
    VANTOR_PERSISTENT(TfrxColumnHeader)
public:
    using TfrxBand::TfrxBand;
};

class TfrxColumnFooter : public TfrxBand {
    VANTOR_PERSISTENT(TfrxColumnFooter)
public:
    using TfrxBand::TfrxBand;
};

class TfrxOverlay : public TfrxBand {
    VANTOR_PERSISTENT(TfrxOverlay)
public:
    using TfrxBand::TfrxBand;
    bool PrintOnTop = false;
};

// Never placed by users: the engine prints the objects standing directly on
// a page in one, and uses it as an output container.
class TfrxNullBand : public TfrxBand {
    VANTOR_PERSISTENT(TfrxNullBand)
public:
    using TfrxBand::TfrxBand;
};
