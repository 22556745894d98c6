// A horizontal strip of a report page whose kind tells the engine when to
// print it. This base holds what every band kind shares; which of the shared
// settings a kind publishes is up to the kind (report/bands.h, data_band.h).
#pragma once

#include "report/component.h"

#include <QList>

class TfrxChild;

class TfrxBand : public TfrxReportComponent {
    VANTOR_PERSISTENT(TfrxBand)
public:
    explicit TfrxBand(TfrxComponent* owner = nullptr);
    ~TfrxBand() override;

    bool Vertical = false;
    bool AllowSplit = false;
    bool KeepChild = false;
    QString OutlineText;
    bool PrintChildIfInvisible = false;
    bool StartNewPage = false;
    bool Stretched = false;
    QString OnAfterCalcHeight;
    QString OnAfterPrint;
    QString OnBeforePrint;

    TfrxChild* Child() const { return child_; }
    // Fails with "Circular child reference is not allowed" when the chain of
    // children starting at the new one leads back to this band. The link is
    // dropped when the child band is destroyed.
    void SetChild(TfrxChild* value);

    // The band's place in the band-kind table (the last kind it belongs to);
    // 0 for kinds outside the table.
    int BandNumber() const;

    void AlignChildren() override;

    // Run-time state of the engine.
    QList<TfrxBand*> SubBands;
    int OriginalObjectsCount = -1;
    bool Overflow = false;

private:
    TfrxChild* child_ = nullptr;
    QList<TfrxBand*> childOf_; // bands whose Child is this one
};

// Adds one of the band settings that kinds publish selectively ("AllowSplit",
// "Child", "KeepChild", "OutlineText", "PrintChildIfInvisible",
// "StartNewPage", "Stretched") to a band class's table.
void AddBandProperty(ClassInfo& info, const char* name);
