// One page of the plain-text export: a built matrix written onto a grid of
// character cells and read back as the lines of a text file.
#pragma once

#include "core/codepage.h"

#include <QByteArray>

class TfrxIEMatrix;

struct TextPageOptions {
    // Object frames drawn with "|" and "-".
    bool Frames = false;
    // Lines holding only blanks are kept.
    bool EmptyLines = false;
    // Runs of empty columns are squeezed to two.
    bool DeleteEmptyColumns = true;
    int CodePage = AnsiCodePage;
};

// The matrix options of the text export: text as laid out without markup,
// no pictures and no page background, edges within half a pixel merged.
void SetUpTextMatrix(TfrxIEMatrix& matrix);

// The lines of the page (each ending in CR LF) in the options' code page. The
// page's size is in report pixels. The grid's cells take their size from
// the texts of the matrix; every object's lines are written from its top
// left cell, padded to its width as it aligns them. Raises Exception for a
// page too large to hold as characters.
QByteArray TextPage(const TfrxIEMatrix& matrix, double pageWidth, double pageHeight, const TextPageOptions& options);
