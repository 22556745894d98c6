// content.xml of an OpenDocument package: the fonts, the automatic styles
// (columns, rows, cells, paragraphs, text spans, number formats) and the
// body, one table per page or one for all, walked off a built export matrix.
// The pictures of the cells are encoded on the way and handed out as files.
#pragma once

#include "export/matrix/matrix_picture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

class OdfXmlWriter;
class TfrxIEMatrix;

enum class OdfKind { Spreadsheet, Text };

struct OdfContentOptions {
    OdfKind Kind = OdfKind::Spreadsheet;
    // One table for all pages instead of one a page.
    bool SingleSheet = false;
    // Page breaks between the pages' tables (or rows, in one table).
    bool ExportPageBreaks = true;
    TfrxPictureType PictureType = gpPNG;
    // Tables are named this, a blank and the page number.
    QString TableName;
};

struct OdfPictureFile {
    QString Path;  // in the package, "Pictures/Pic1.png"
    QString MediaType;
};

// The namespace declarations content.xml and styles.xml share, in their order.
void OdfNamespaces(OdfXmlWriter& xml);

class OdfContentWriter {
public:
    // The matrix is built; its objects' Written marks are used up.
    OdfContentWriter(TfrxIEMatrix& matrix, OdfContentOptions options);

    // Receives each picture file as it is made (path in the package).
    std::function<void(const QString& path, const QByteArray& bytes)> SavePicture;
    // Asked after each table: true stops there, and the document ends with
    // the tables written so far.
    std::function<bool()> Cancelled;
    // Called after each table.
    std::function<void()> OnTable;

    QByteArray Write();
    const std::vector<OdfPictureFile>& Pictures() const { return pictures_; }

private:
    struct Styles;
    void writeTables(OdfXmlWriter& body, Styles& styles);
    void writeTable(OdfXmlWriter& body, Styles& styles, int firstRow, int endRow, int pageIndex);
    void writeRow(OdfXmlWriter& body, Styles& styles, int y, bool pageBreak);
    void writeCell(OdfXmlWriter& body, Styles& styles, int entry);
    void writePicture(OdfXmlWriter& body, int entry);
    void writeText(OdfXmlWriter& body, Styles& styles, int entry);
    bool rowEmpty(int y) const;
    bool text() const { return options_.Kind == OdfKind::Text; }

    TfrxIEMatrix& matrix_;
    OdfContentOptions options_;
    std::vector<OdfPictureFile> pictures_;
    // Texts hidden under objects without a fill, by the object whose cell shows them.
    std::unordered_map<const TfrxIEMObject*, QStringList> seenThrough_;
};
