// The native workbook export: the export matrix written as an ".xlsx"
// workbook with row heights, column widths, cell formats (font, fill,
// alignment, borders, number formats), merged cells, pictures, page set-up,
// manual page breaks and values, numbers as numbers. Two writers give the
// looks of the two ways the filter has always worked: the batched writer
// (FastExport) with heights in quarter points, rotated texts, values typed by
// their display format and AsText; the per-object writer with exact heights
// up to 409 points and texts cut to 900 characters.
#pragma once

#include "report/custom_export_filter.h"
#include "report/report_page.h"

#include <memory>

class QIODevice;
class TfrxIEMatrix;

class TfrxXLSExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxXLSExport)
public:
    explicit TfrxXLSExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxXLSExport() override;

    // Pictures are recorded as drawings and rasterised when written (the
    // workbook takes bitmaps only); otherwise taken as bitmaps at once.
    bool ExportEMF = true;
    bool ExportStyles = true;
    bool ExportPictures = true;
    bool MergeCells = true;
    bool OpenExcelAfterExport = false;
    bool Wysiwyg = true;
    // Every value a text cell (batched writer).
    bool AsText = false;
    bool Background = true;
    bool FastExport = true;
    bool PageBreaks = true;
    bool EmptyLines = true;
    // Texts cut to 900 characters (the per-object writer always cuts).
    bool TruncateLongTexts = true;
    bool GridLines = true;

    QString ExportDescription() const override;
    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    bool OpenAfterExportRequested() const override { return OpenExcelAfterExport; }

    // Margins of the first exported page, millimetres times 2.6, and its orientation.
    struct PageSetup {
        double Left = 0, Top = 0, Right = 0, Bottom = 0;
        TPrinterOrientation Orientation = poPortrait;
    };

private:
    std::unique_ptr<TfrxIEMatrix> matrix_;
    QIODevice* out_ = nullptr;
    bool firstPage_ = true;
    PageSetup setup_;
};
