#include "printing/cups_library.h"

#include "platform/shared_library.h"

const CupsLibrary& Cups()
{
    static const CupsLibrary cups = [] {
        static SharedLibrary library(QStringLiteral("cups"), 2);
        CupsLibrary loaded;
#define VANTOR_CUPS_RESOLVE(name) library.Resolve(loaded.name, #name);
        VANTOR_CUPS_FUNCTIONS(VANTOR_CUPS_RESOLVE)
#undef VANTOR_CUPS_RESOLVE
        if (!library.Error().isEmpty())
            loaded.Error = QStringLiteral("The printing system's library cannot be used: %1").arg(library.Error());
        return loaded;
    }();
    return cups;
}
