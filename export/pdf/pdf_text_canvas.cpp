/*
 * Records each text output as a run of font, position, options, characters and per-unit advances,
 * and measures text with a face looked up again only when the font changes.
 */
#include "export/pdf/pdf_text_canvas.h"

#include "platform/font_service.h"

void TfrxPDFTextCanvas::TextOut(int x, int y, int options, const TRect& /*clip*/, QStringView text, const int* advances)
{
    if (text.isEmpty())
        return;
    // Run slots survive Clear; a new one is added only when every kept slot is in use.
    if (used_ == runs_.size())
        runs_.emplace_back();
    Run& run = runs_[used_++];
    run.Font = Font();
    run.X = x;
    run.Y = y;
    run.Options = options;
    run.Text.resize(text.size());
    std::copy(text.begin(), text.end(), run.Text.begin());
    run.Advances.resize(size_t(text.size()));
    if (advances)
        std::copy(advances, advances + text.size(), run.Advances.begin());
    else
        TextAdvances(text, run.Advances.data());
}

void TfrxPDFTextCanvas::TextAdvances(QStringView text, int* advances) const
{
    const CanvasFont& font = Font();
    // Height is not compared: EmPixels takes it on each call, so one face serves every size of a
    // font.
    if (!face_ || font.Name != faceFont_.Name || font.Style != faceFont_.Style || font.Charset != faceFont_.Charset) {
        face_ = &FontService::Instance().Face(font.Name, font.Style, font.Charset);
        faceFont_ = font;
    }
    face_->Advances(text, face_->EmPixels(font.Height), advances);
}
