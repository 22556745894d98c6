// Fuzz target for printer settings files (".fpi"): any bytes read as the
// settings of the built-in printer types. A clear error is the expected
// outcome for most inputs; a file that is taken must name a type of the
// table and read back the same once written out again. Crashes, sanitizer
// reports and reads outside the table are the findings.
#include "core/exception.h"
#include "export/text/printer_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TfrxPrinterTypes types = TfrxPrinterTypes::BuiltIn();
    int type = -1;
    try {
        type = types.ReadSettingsFile(bytes);
    } catch (const Exception&) {
        return 0;
    }
    if (type < 0 || type >= types.PrinterTypeCount())
        std::abort();
    TfrxPrinterTypes again = TfrxPrinterTypes::BuiltIn();
    if (again.ReadSettingsFile(types.SettingsFile(type)) != type || again.InitString(type) != types.InitString(type))
        std::abort();
    return 0;
}
