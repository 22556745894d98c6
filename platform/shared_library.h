// A shared library that the program loads when a feature first needs it
// instead of at start. Printing and the workbook export bring in libraries
// (network security, Kerberos, cryptography) that a run exporting a PDF never
// uses, and every library loaded at start costs start-up time and resident
// memory.
#pragma once

#include <QLibrary>
#include <QString>

class SharedLibrary {
public:
    // Loads lib<name>.so.<version>; Error() says why when that fails.
    SharedLibrary(const QString& name, int version);

    // Sets `function` to the library's symbol of that name, or to null with
    // the reason in Error().
    template <typename Function>
    void Resolve(Function& function, const char* symbol)
    {
        function = reinterpret_cast<Function>(resolve(symbol));
    }

    // Empty when the library and every symbol asked for were found.
    const QString& Error() const { return error_; }

private:
    QFunctionPointer resolve(const char* symbol);

    QLibrary library_;
    QString error_;
};

// A table of a library's functions (a struct of function pointers with a
// QString Error), loaded the first time it is asked for: `resolveAll`
// resolves each of them; when the library or one of them is missing, the
// table's Error names `what` and the reason, and none may be called.
template <typename Table>
const Table& LoadedFunctions(const QString& name, int version, const QString& what,
                             void (*resolveAll)(SharedLibrary&, Table&))
{
    static const Table table = [&] {
        static SharedLibrary library(name, version);
        Table loaded;
        resolveAll(library, loaded);
        if (!library.Error().isEmpty())
            loaded.Error = QStringLiteral("%1 cannot be used: %2").arg(what, library.Error());
        return loaded;
    }();
    return table;
}
