// The printing system's client library, loaded the first time the program
// lists printers or prints (see platform/shared_library.h).
#pragma once

#include <QString>

#include <cups/cups.h>

#define VANTOR_CUPS_FUNCTIONS(X)                                                                                     \
    X(cupsAddOption) X(cupsCancelJob2) X(cupsCopyDestInfo) X(cupsCreateJob) X(cupsEncryption) X(cupsFindDestDefault) \
    X(cupsFindDestSupported) X(cupsFinishDocument) X(cupsFreeDestInfo) X(cupsFreeDests) X(cupsFreeOptions)           \
    X(cupsGetDestMediaByIndex) X(cupsGetDestMediaByName) X(cupsGetDestMediaCount) X(cupsGetDestMediaDefault)         \
    X(cupsGetDests2) X(cupsGetNamedDest) X(cupsGetOption) X(cupsLastError) X(cupsLastErrorString)                    \
    X(cupsLocalizeDestMedia) X(cupsServer) X(cupsStartDocument) X(cupsWriteRequestData) X(httpClose)                 \
    X(httpConnect2) X(ippGetCount) X(ippGetResolution) X(ippGetString) X(ippPort)

struct CupsLibrary {
#define VANTOR_CUPS_FUNCTION(name) decltype(&::name) name = nullptr;
    VANTOR_CUPS_FUNCTIONS(VANTOR_CUPS_FUNCTION)
#undef VANTOR_CUPS_FUNCTION

    // Empty when the library was loaded with all of the functions above;
    // otherwise none of them may be called.
    QString Error;
};

// The library, loaded on the first call.
const CupsLibrary& Cups();
