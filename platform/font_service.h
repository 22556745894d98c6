// The fonts of the system found by family, style and character set through
// fontconfig; a family that is not installed resolves to fontconfig's match.
#pragma once

#include "platform/font_face.h"

#include <QString>

class FontService {
public:
    static FontService& Instance();

    // The face for a family name with the bold and italic bits of `style`
    // and a character set (RUSSIAN_CHARSET asks for a face covering Russian).
    // Never fails for an unknown family; raises Exception only when the
    // system has no usable font at all.
    const FontFace& Face(const QString& family, int style, int charset);

private:
    FontService() = default;
    // The face from the process's maps, found through fontconfig the first time.
    const FontFace& lookUp(const QString& family, int wanted, int charset);
};
