// Report geometry units: report pixels (96 per inch) and the fixed factors
// between them, millimetres and device pixels.
#pragma once

// Report pixels per millimetre. Deliberately the rounded 3.77953 and not
// 96 / 25.4: positions in existing report files were computed with it, and
// sizes derived from millimetres must reproduce them digit for digit.
constexpr double fr01cm = 3.77953;
constexpr double fr1cm = 37.7953;
constexpr double fr01in = 9.6;
constexpr double fr1in = 96;
// One character cell of the dot-matrix grid.
constexpr double fr1CharX = 9.6;
constexpr double fr1CharY = 17;

// Mouse-cursor identifiers of the preview.
constexpr int crHand = 150;
constexpr int crZoom = 151;
constexpr int crFormat = 152;

// The dots per inch that report pixels are defined at.
constexpr double ReportDpi = 96;

constexpr double MmToPixels(double mm) { return mm * fr01cm; }
constexpr double PixelsToMm(double pixels) { return pixels / fr01cm; }

// Report pixels to the pixels of a device with the given resolution and back.
constexpr double ToDevicePixels(double reportPixels, double dpi) { return reportPixels * dpi / ReportDpi; }
constexpr double FromDevicePixels(double devicePixels, double dpi) { return devicePixels * ReportDpi / dpi; }
