// A native workbook as openpyxl reads it, for the workbook export's tests:
// the first sheet's cells, merges, row heights, column widths, fonts,
// borders, page set-up, breaks, grid lines and pictures, handed over as JSON.
// Debian's interpreter is used by path: another python3 on PATH may lack
// Debian's packages.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace workbook {

inline constexpr const char* kPython = "/usr/bin/python3";

inline constexpr const char* kScript = R"PY(
import json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        b = c.border
        cells[c.coordinate] = {
            "type": c.data_type, "value": c.value,
            "bold": bool(c.font.b), "italic": bool(c.font.i), "font": c.font.name,
            "size": c.font.sz, "format": c.number_format, "wrap": bool(c.alignment.wrap_text),
            "horizontal": c.alignment.horizontal, "vertical": c.alignment.vertical,
            "rotation": c.alignment.text_rotation,
            "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
            "left": b.left.style, "right": b.right.style, "top": b.top.style, "bottom": b.bottom.style,
        }
print(json.dumps({
    "sheets": book.sheetnames,
    "cells": cells,
    "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
    "rows": {str(k): v.height for k, v in sheet.row_dimensions.items() if v.height is not None},
    "columns": {k: v.width for k, v in sheet.column_dimensions.items() if v.customWidth},
    "maxColumn": sheet.max_column,
    "orientation": sheet.page_setup.orientation,
    "margins": {"left": sheet.page_margins.left, "right": sheet.page_margins.right,
                "top": sheet.page_margins.top, "bottom": sheet.page_margins.bottom},
    "rowBreaks": [b.id for b in sheet.row_breaks.brk],
    "gridLines": sheet.sheet_view.showGridLines is not False,
    "images": len(sheet._images),
}))
)PY";

struct Reading {
    QJsonObject book;  // empty when openpyxl could not read the file
    QString errors;    // what it printed on failing
};

inline Reading Read(const QString& path)
{
    QProcess python;
    python.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QString::fromLatin1(kScript), path});
    Reading reading;
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        reading.errors = QString::fromUtf8(python.readAllStandardError());
        return reading;
    }
    reading.book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    return reading;
}

}  // namespace workbook
