// The plain-text export: each page's objects are laid into an export matrix,
// the page is mapped onto a grid of character cells sized from the fonts and
// extents of its texts, the texts are written into it with their horizontal
// alignment (and frames of "|" and "-" if asked), runs of empty columns are
// squeezed, and the lines go to the file page after page.
#pragma once

#include "report/custom_export_filter.h"

#include <memory>

class QIODevice;
class TfrxIEMatrix;

class TfrxSimpleTextExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxSimpleTextExport)
public:
    explicit TfrxSimpleTextExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxSimpleTextExport() override;

    // A form feed after every page.
    bool PageBreaks = true;
    bool Frames = false;
    // Lines holding only blanks are kept.
    bool EmptyLines = false;
    // The file is in the OEM code page (866) instead of the ANSI one (1251).
    bool OEMCodepage = false;
    bool OpenAfterExport = false;
    // Runs of empty columns are squeezed to two.
    bool DeleteEmptyColumns = true;

    QString ExportDescription() const override;
    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    bool OpenAfterExportRequested() const override { return OpenAfterExport; }

private:
    std::unique_ptr<TfrxIEMatrix> matrix_;
    QIODevice* out_ = nullptr;
};
