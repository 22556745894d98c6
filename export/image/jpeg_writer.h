// Baseline JPEG files through libjpeg at a given quality (0 to 100). A
// monochrome picture is written as greyscale: JPEG has no 1-bit form.
#pragma once

#include "export/image/picture_writer.h"

void WriteJpeg(QIODevice& out, const PictureArea& picture, int quality);
