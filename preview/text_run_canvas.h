// A canvas that draws nothing and keeps every text run written on it with its
// bounding box, so that the preview can search a page for a text.
#pragma once

#include "platform/text_capture_canvas.h"

#include <QList>
#include <QRect>
#include <QString>

struct TfrxTextRun {
    QString Text;
    QRect Bounds; // device pixels of the canvas
};

class TextRunCanvas : public TextCaptureCanvas {
public:
    void TextOut(int x, int y, int options, const TRect& clip, QStringView text, const int* advances) override;

    const QList<TfrxTextRun>& Runs() const { return runs_; }

private:
    QList<TfrxTextRun> runs_;
};
