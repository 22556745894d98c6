// The XML spreadsheet export: the export matrix written as one workbook in
// the XML spreadsheet format (".xls"): each matrix style a cell style, each
// text object one cell merged over the cells it covers, the rows split over
// several worksheets when asked. Pictures are not written; lines and
// rectangles arrive as empty cells with their borders.
#pragma once

#include "report/custom_export_filter.h"
#include "report/report_page.h"

#include <memory>

class QIODevice;
class TfrxIEMatrix;

enum TfrxSplitToSheet { ssNotSplit, ssRPages, ssPrintOnPrev, ssRowsCount };

const EnumInfo& splitToSheetEnum();

class TfrxXMLExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxXMLExport)
public:
    explicit TfrxXMLExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxXMLExport() override;

    bool ExportStyles = true;
    // Row breaks at page ends; only with EmptyLines (see StartExport).
    bool ExportPageBreaks = true;
    bool OpenExcelAfterExport = false;
    // Edges closer than half a pixel merge; otherwise closer than 10.
    bool Wysiwyg = true;
    bool Background = true;
    QString Creator = QStringLiteral("Reduduz Report");
    bool EmptyLines = true;
    TfrxSplitToSheet Split = ssNotSplit;

    int RowsCount() const { return rowsCount_; }
    // A value of 0 or less stores 0 and turns the split off; a positive one
    // splits by rows.
    void SetRowsCount(int value);

    QString ExportDescription() const override;
    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    bool OpenAfterExportRequested() const override { return OpenExcelAfterExport; }

private:
    int rowsCount_ = 0;
    std::unique_ptr<TfrxIEMatrix> matrix_;
    QIODevice* out_ = nullptr;
    bool firstPage_ = true;
    // Of the first exported page: margins in millimetres and orientation.
    double leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
    TPrinterOrientation orientation_ = poPortrait;
};
