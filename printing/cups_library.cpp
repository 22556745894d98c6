/*
 * Resolves every function named in VANTOR_CUPS_FUNCTIONS from the "cups" library into one
 * CupsLibrary table through LoadedFunctions.
 */
#include "printing/cups_library.h"

#include "platform/shared_library.h"

const CupsLibrary& Cups()
{
    return LoadedFunctions<CupsLibrary>(QStringLiteral("cups"), 2, QStringLiteral("The printing system's library"),
                                        [](SharedLibrary& library, CupsLibrary& table) {
// Expands to one Resolve per listed function, filling the table field of the same name.
#define VANTOR_CUPS_RESOLVE(name) library.Resolve(table.name, #name);
                                            VANTOR_CUPS_FUNCTIONS(VANTOR_CUPS_RESOLVE)
#undef VANTOR_CUPS_RESOLVE
                                        });
}
