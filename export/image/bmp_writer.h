// Windows BMP files: 24 bits a pixel for an RGB picture, 1 bit with a black
// and white colour table for a monochrome one.
#pragma once

#include "export/image/picture_writer.h"

void WriteBmp(QIODevice& out, const PictureArea& picture);
