#include "export/xls/xlsxwriter_library.h"

#include "platform/shared_library.h"

const XlsxWriterLibrary& XlsxWriter()
{
    static const XlsxWriterLibrary xlsxwriter = [] {
        static SharedLibrary library(QStringLiteral("xlsxwriter"), 4);
        XlsxWriterLibrary loaded;
#define VANTOR_XLSXWRITER_RESOLVE(name) library.Resolve(loaded.name, #name);
        VANTOR_XLSXWRITER_FUNCTIONS(VANTOR_XLSXWRITER_RESOLVE)
#undef VANTOR_XLSXWRITER_RESOLVE
        if (!library.Error().isEmpty())
            loaded.Error = QStringLiteral("The workbook writer's library cannot be used: %1").arg(library.Error());
        return loaded;
    }();
    return xlsxwriter;
}
