/*
 * Loads the xlsxwriter library on the first call through LoadedFunctions and fills each pointer of
 * XlsxWriterLibrary by resolving the function of the same name.
 */
#include "export/xls/xlsxwriter_library.h"

#include "platform/shared_library.h"

const XlsxWriterLibrary& XlsxWriter()
{
    return LoadedFunctions<XlsxWriterLibrary>(
        QStringLiteral("xlsxwriter"), 4, QStringLiteral("The workbook writer's library"),
        [](SharedLibrary& library, XlsxWriterLibrary& table) {
// Each listed name becomes one Resolve call that sets the field of that name.
#define VANTOR_XLSXWRITER_RESOLVE(name) library.Resolve(table.name, #name);
            VANTOR_XLSXWRITER_FUNCTIONS(VANTOR_XLSXWRITER_RESOLVE)
#undef VANTOR_XLSXWRITER_RESOLVE
        });
}
