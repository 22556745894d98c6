/*
 * Orders one line's characters for display. VisualRuns splits the text into runs of one direction,
 * in left-to-right visual order, calling ICU's bidi algorithm only when the text may hold
 * right-to-left content. VisualPositions lays the caller's per-unit advances along those runs. It
 * returns a left edge for each logical UTF-16 unit, so callers keep the text in logical order
 * while drawing each unit at its visual place.
 */
#include "platform/bidi_order.h"

#include "core/exception.h"

#include <unicode/ubidi.h>

#include <memory>

namespace {

// Text without a right-to-left character in a left-to-right paragraph is
// one run; most lines of a report are, and need no bidi pass.
bool needsBidi(QStringView text, bool rightToLeftBase)
{
    // A right-to-left paragraph always goes through ICU.
    if (rightToLeftBase)
        return true;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Hebrew and later blocks, explicit embeddings and isolates, surrogates.
        if (u >= 0x0590 && (u < 0x0900 || (u >= 0x200E && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) ||
                            (u >= 0x2066 && u <= 0x2069) || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFB1D))
            return true;
    }
    return false;
}

struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

} // namespace

std::vector<BidiRun> VisualRuns(QStringView text, bool rightToLeftBase)
{
    const int length = int(text.size());
    // Empty text has no runs.
    if (length == 0)
        return {};
    if (!needsBidi(text, rightToLeftBase))
        return {BidiRun{0, length, false}};

    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the ICU object on every path, including the throw below.
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(length, 0, &status));
    // Each ICU call runs only if the one before succeeded, so the single check below reports the
    // first failure.
    if (U_SUCCESS(status))
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.utf16()), length,
                      rightToLeftBase ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
    const int count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
    if (U_FAILURE(status))
        throw Exception(QStringLiteral("Cannot order the text for display: %1").arg(QLatin1String(u_errorName(status))));

    std::vector<BidiRun> runs;
    runs.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int start = 0, runLength = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &runLength);
        // ICU hands out the runs in visual order, while start stays an index into the logical
        // text.
        runs.push_back({start, runLength, direction == UBIDI_RTL});
    }
    return runs;
}

std::vector<qint64> VisualPositions(QStringView text, const int* advances, bool rightToLeftBase)
{
    // advances must hold one entry per UTF-16 unit of text.
    std::vector<qint64> positions(size_t(text.size()), 0);
    qint64 cursor = 0;
    for (const BidiRun& run : VisualRuns(text, rightToLeftBase)) {
        const int end = run.Start + run.Length;
        qint64 width = 0;
        for (int i = run.Start; i < end; ++i)
            width += advances[i];
        // Right to left, each character's cell ends where the one before it began.
        qint64 pen = run.RightToLeft ? cursor + width : cursor;
        for (int i = run.Start; i < end;) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate();
            const int units = pair ? 2 : 1;
            const qint64 advance = advances[i] + (pair ? advances[i + 1] : 0);
            // In a right-to-left run starting at cursor 0 with advances 10 and 20, width is 30 and
            // pen starts at 30: the first unit's left edge is 20, the second's is 0.
            const qint64 left = run.RightToLeft ? pen - advance : pen;
            for (int k = 0; k < units; ++k)
                positions[size_t(i + k)] = left;
            pen = run.RightToLeft ? left : pen + advance;
            i += units;
        }
        // The next run starts to the right of this one, whatever either run's direction.
        cursor += width;
    }
    return positions;
}
