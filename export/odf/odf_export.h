// The OpenDocument exports: the export matrix of the pages written as a
// spreadsheet (.ods) or as a text document whose body is a table (.odt).
// The package (content, styles, meta data, manifest, pictures and a
// thumbnail of the first page) is put together in a temporary folder and
// zipped into the target.
#pragma once

#include "export/matrix/matrix_picture.h"
#include "export/odf/odf_content.h"
#include "report/custom_export_filter.h"

#include <QImage>
#include <QString>

#include <memory>

class QPainter;
class PainterCanvas;
class TfrxIEMatrix;

class TfrxODFExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxODFExport)
public:
    explicit TfrxODFExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxODFExport() override;

    TfrxPictureType PictureType = gpPNG;
    // Kept in report files; the styles are always written.
    bool ExportStyles = true;
    // One table a page with page breaks between them, or rows that break the
    // page in one continuous table.
    bool ExportPageBreaks = true;
    bool OpenAfterExport = false;
    // Edges closer than half a pixel share a column or row; without, ten pixels.
    bool Wysiwyg = true;
    // The page's own colour or picture goes into the table.
    bool Background = true;
    QString Creator = QStringLiteral("Reduduz Report");
    // Rows that no object covers are kept.
    bool EmptyLines = true;
    // One table for all pages.
    bool SingleSheet = false;
    // Language and country of the default style ("en").
    QString Language = QStringLiteral("en");

    // "spreadsheet" or "text": the last word of the package's media type.
    QString Kind() const;

    QString ExportDescription() const override;
    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    bool OpenAfterExportRequested() const override { return OpenAfterExport; }

protected:
    // For the two formats: what they write and the resource keys of their
    // menu text (also the dialog caption), file filter and extension.
    TfrxODFExport(TfrxComponent* owner, bool unregistered, OdfKind kind, const char* descriptionKey,
                  const char* filterKey, const char* extensionKey);

private:
    void writePackage(TfrxIEMatrix& matrix, QIODevice& out);

    OdfKind kind_ = OdfKind::Spreadsheet;
    QString descriptionKey_;
    std::unique_ptr<TfrxIEMatrix> matrix_;
    QIODevice* out_ = nullptr;
    bool firstPage_ = true;
    // The first exported page: its layout becomes the documents' page.
    double pageWidth_ = 0, pageHeight_ = 0;
    double leftMargin_ = 0, rightMargin_ = 0, topMargin_ = 0, bottomMargin_ = 0;
    QImage thumbnail_;
    std::unique_ptr<QPainter> thumbnailPainter_;
    std::unique_ptr<PainterCanvas> thumbnailCanvas_;
};

class TfrxODSExport : public TfrxODFExport {
    VANTOR_PERSISTENT(TfrxODSExport)
public:
    explicit TfrxODSExport(TfrxComponent* owner = nullptr, bool unregistered = false);
};

class TfrxODTExport : public TfrxODFExport {
    VANTOR_PERSISTENT(TfrxODTExport)
public:
    explicit TfrxODTExport(TfrxComponent* owner = nullptr, bool unregistered = false);
};
