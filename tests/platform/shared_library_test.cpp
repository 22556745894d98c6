// Libraries loaded on first use: what a missing library or symbol reports,
// and that a found function is the library's own.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Adler32 = std::uint32_t (*)(std::uint32_t, const void*, size_t);

// Loads version 0 of the deflate library, resolves one function by name, and calls it to confirm
// the pointer works.
TEST(SharedLibrary, FoundFunctionIsTheLibrarys)
{
    SharedLibrary library(QStringLiteral("deflate"), 0);
    Adler32 adler32 = nullptr;
    library.Resolve(adler32, "libdeflate_adler32");
    // An empty Error means both the library and the symbol were found.
    ASSERT_TRUE(library.Error().isEmpty()) << library.Error().toStdString();
    ASSERT_NE(adler32, nullptr);
    // Compares with a fixed checksum of "abc" that starts from 1. A pointer to some other function
    // of the same type would not produce this value.
    EXPECT_EQ(adler32(1, "abc", 3), 0x024d0127u);
}

TEST(SharedLibrary, MissingLibraryOrFunctionIsNamed)
{
    // The first case has a library that does not exist; the second has a library that exists but
    // lacks the symbol. In both, Error must contain the name that could not be found.
    const struct {
        const char* library;
        int version;
        const char* symbol;
        const char* named;
    } cases[] = {
        {"vantor-no-such-library", 1, "anything", "vantor-no-such-library"},
        {"deflate", 0, "libdeflate_no_such_function", "libdeflate_no_such_function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        SharedLibrary library(QString::fromLatin1(c.library), c.version);
        // Set to a non-null value first, so the test proves that a failed Resolve writes nullptr
        // rather than leaving the pointer untouched.
        Adler32 function = reinterpret_cast<Adler32>(1);
        library.Resolve(function, c.symbol);
        EXPECT_EQ(function, nullptr);
        EXPECT_TRUE(library.Error().contains(QLatin1String(c.named))) << library.Error().toStdString();
    }
}

// A table for LoadedFunctions: function pointers that the callback fills, plus a QString member
// named Error that receives the failure text.
struct MissingTable {
    Adler32 adler32 = nullptr;
    QString Error;
};

TEST(SharedLibrary, ATableOfAMissingLibraryNamesWhatCannotBeUsed)
{
    // Takes the library name, the version, a description for messages and a callback that resolves
    // into the table. It returns a const reference to the filled table.
    const MissingTable& table = LoadedFunctions<MissingTable>(
        QStringLiteral("vantor-no-such-library"), 1, QStringLiteral("The checksum library"),
        [](SharedLibrary& library, MissingTable& t) { library.Resolve(t.adler32, "libdeflate_adler32"); });
    EXPECT_EQ(table.adler32, nullptr);
    // When the library is missing, the pointer stays null and Error begins with the description
    // followed by "cannot be used: ".
    EXPECT_TRUE(table.Error.startsWith(QStringLiteral("The checksum library cannot be used: "))) << table.Error.toStdString();
}

} // namespace
