// GIF89a files through giflib. A picture of at most 256 colours keeps them
// exactly (a report drawn in black on white has only the greys at the edges
// of its letters); one with more is mapped to a fixed table of 252 colours,
// without dithering.
#pragma once

#include "export/image/picture_writer.h"

void WriteGif(QIODevice& out, const PictureArea& picture);
