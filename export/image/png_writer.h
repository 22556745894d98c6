// PNG files: 24-bit RGB, or 1-bit black and white for a monochrome picture,
// with the resolution in the file.
#pragma once

#include "export/image/picture_writer.h"

void WritePng(QIODevice& out, const PictureArea& picture);
