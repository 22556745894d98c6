// The rich-text export: the exported pages laid onto the export matrix and
// written as one document of tables that word processors open, each grid row
// a table row, each page a section of its own paper size and margins.
#pragma once

#include "export/matrix/matrix_picture.h"
#include "export/rtf/rtf_document.h"
#include "report/custom_export_filter.h"

#include <memory>

class QIODevice;
class TfrxIEMatrix;

class TfrxRTFExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxRTFExport)
public:
    explicit TfrxRTFExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxRTFExport() override;

    TfrxPictureType PictureType = gpPNG;
    bool ExportPageBreaks = true;
    // Views that are no text are exported as pictures; without, lines and
    // shapes are left out as well.
    bool ExportPictures = true;
    bool OpenAfterExport = false;
    // Edges closer than half a pixel share a column or row; without, edges
    // within ten pixels do, which gives fewer, coarser cells.
    bool Wysiwyg = true;
    QString Creator = QStringLiteral("Reduduz Report");
    // hfPrint puts the first page's header and the last page's footer into
    // the document's header and footer, so the pass leaves out those of
    // the other pages.
    TfrxHeaderFooterMode HeaderFooterMode = hfText;
    bool AutoSize = false;

    QString ExportDescription() const override;
    bool StartExport() override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    bool OpenAfterExportRequested() const override { return OpenAfterExport; }

private:
    std::unique_ptr<TfrxIEMatrix> matrix_;
    QIODevice* out_ = nullptr;
};
