// The rich-text document written from a built export matrix: font and colour
// tables, document information, one section per page, and every grid row as
// a table row whose cells carry the objects' text, looks and pictures.
#pragma once

#include "export/matrix/matrix_picture.h"

#include <QString>

class QIODevice;
class TfrxIEMatrix;
struct EnumInfo;

// Where the objects of page headers and footers go: into the table like any
// other object, into the document's header and footer, or nowhere.
enum TfrxHeaderFooterMode { hfText, hfPrint, hfNone };
const EnumInfo& headerFooterModeEnum();

struct RtfDocumentOptions {
    TfrxPictureType PictureType = gpPNG;
    // Each page becomes a section with its own paper size and margins.
    bool ExportPageBreaks = true;
    // Without, cells of pictures stay empty.
    bool ExportPictures = true;
    TfrxHeaderFooterMode HeaderFooterMode = hfText;
    // Row heights are minimum heights rather than exact ones.
    bool AutoSize = false;
    QString Title;
    QString Creator;
    // Date and time of the export, as report date-time values.
    double CreationTime = 0;
};

// Writes the document for a matrix after Build, using the objects' Written
// marks. The matrix must have been set up with a paper fill (its first entry).
// Raises Exception when the device refuses bytes.
void WriteRtfDocument(const TfrxIEMatrix& matrix, const RtfDocumentOptions& options, QIODevice& out);
