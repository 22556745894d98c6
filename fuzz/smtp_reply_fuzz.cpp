// Fuzz target for the reader of SMTP server replies: any bytes, fed in
// pieces whose sizes come from the input itself, as a server may send them.
// An error with a message ends a connection and is an expected outcome;
// crashes, hangs and sanitizer reports are the findings.
#include "core/exception.h"
#include "mail/smtp_reply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SmtpReplyReader reader;
    size_t at = 0;
    try {
        while (at < size) {
            const size_t piece = 1 + data[at] % 64;
            const size_t take = piece < size - at ? piece : size - at;
            reader.Add(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(take)));
            at += take;
            while (const auto reply = reader.Next()) {
                if (reply->lines.isEmpty() || reply->code < 0 || reply->code > 999)
                    __builtin_trap();
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
