// PNG files through libpng: 8-bit RGB, or 1-bit greyscale (0 black) for a
// monochrome picture, with the resolution in the file.
#pragma once

#include "export/image/picture_writer.h"

void WritePng(QIODevice& out, const PictureArea& picture);
