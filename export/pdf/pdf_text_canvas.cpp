#include "export/pdf/pdf_text_canvas.h"

void TfrxPDFTextCanvas::TextOut(int x, int y, int options, const TRect& /*clip*/, QStringView text, const int* advances)
{
    if (text.isEmpty())
        return;
    Run run;
    run.Font = Font();
    run.X = x;
    run.Y = y;
    run.Options = options;
    run.Text = text.toString();
    run.Advances.resize(size_t(text.size()));
    if (advances)
        std::copy(advances, advances + text.size(), run.Advances.begin());
    else
        TextAdvances(text, run.Advances.data());
    Runs.push_back(std::move(run));
}
