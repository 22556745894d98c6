/*
 * Wraps a QLibrary that loads in the constructor, resolves symbols on demand and keeps the first
 * failure as the error text.
 */
#include "platform/shared_library.h"

SharedLibrary::SharedLibrary(const QString& name, int version) : library_(name, version)
{
    if (!library_.load())
        error_ = library_.errorString();
}

QFunctionPointer SharedLibrary::resolve(const char* symbol)
{
    if (!library_.isLoaded())
        return nullptr;
    QFunctionPointer function = library_.resolve(symbol);
    // Only the first missing symbol is recorded, so a load failure or an earlier miss is never
    // overwritten.
    if (!function && error_.isEmpty())
        error_ = QStringLiteral("%1 has no function %2").arg(library_.fileName(), QString::fromLatin1(symbol));
    return function;
}
