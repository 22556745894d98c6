#include "preview/text_run_canvas.h"

#include "platform/font_face.h"
#include "platform/font_service.h"

#include <numeric>
#include <vector>

void TextRunCanvas::TextOut(int x, int y, int, const TRect&, QStringView text, const int* advances)
{
    if (text.isEmpty())
        return;
    std::vector<int> own;
    if (!advances) {
        own.resize(size_t(text.size()));
        TextAdvances(text, own.data());
        advances = own.data();
    }
    const int width = std::accumulate(advances, advances + text.size(), 0);
    // The box is the character cell of the run as it is written unrotated:
    // enough to scroll to and to mark, which is all the search needs.
    const FontFace& face = FontService::Instance().Face(Font().Name, Font().Style, Font().Charset);
    const int em = face.EmPixels(Font().Height);
    const int height = face.Scaled(face.Ascent() + face.Descent(), em);
    runs_.append({text.toString(), QRect(x, y, std::max(width, 1), std::max(height, 1))});
}
