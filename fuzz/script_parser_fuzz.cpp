// Fuzz target for the script tokenizer and grammar walker: the first byte
// picks the language, the rest is the script text. Any input must end in a
// compiled intermediate program or an error with a position; a crash, a
// hang, an overread or a stack overflow is a fault.
//
// Built with the other targets by `make fuzz`; `make fuzz-run` runs it.
#include "script/il_parser.h"
#include "script/language_registry.h"
#include "script/script.h"
#include "script/tokenizer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const languages[] = {"PascalScript", "D++Ivoror", "DaderOzovoz", "JScript"};
    const QString language = QString::fromLatin1(languages[data[0] % 4]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TfsScript script;
    script.SyntaxType = language;
    script.ExtendedCharset = (data[0] & 4) != 0;
    // Units come from the text itself so that inclusion is exercised too
    // without touching the file system.
    script.OnGetUnit = [&](TfsScript&, const QString&, QString& unit) { unit = text.left(64); };
    script.Lines = text.split(u'\n');
    TfsILParser parser(&script);
    parser.LoadGrammar(language);
    const bool ok = parser.BuildIntermediate(script.Text());
    if (ok == !script.ErrorMsg.isEmpty() || (!ok && script.ErrorPos.isEmpty()))
        __builtin_trap(); // a verdict without its message or position

    // The raw token readers on the same text, each from every 97th position.
    TfsParser tokens;
    tokens.SetSourceText(text);
    for (int at = 1; at <= tokens.Length(); at += 97) {
        tokens.SetPosition(at);
        tokens.ReadString();
        tokens.SetPosition(at);
        tokens.ReadNumber();
        tokens.SetPosition(at);
        tokens.ReadBracketText();
        tokens.PositionText();
    }
    return 0;
}
