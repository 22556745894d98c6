// Writes the grid of an export matrix into a workbook file with
// libxlsxwriter, as the native workbook export's options ask.
#pragma once

#include "export/xls/xls_export.h"

#include <QString>

// Raises Exception (naming what failed) when the workbook cannot be made or
// saved; the file at `path` is then incomplete and the caller removes it.
void WriteXlsxWorkbook(const TfrxXLSExport& filter, TfrxIEMatrix& matrix, const TfrxXLSExport::PageSetup& setup,
                       const QString& path);
