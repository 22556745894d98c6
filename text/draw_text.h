// Lays out and draws the text of text objects: wrapping, measuring and
// cutting on a 600-units-per-inch surface, drawing with the same line widths
// on any device. An instance holds the layout of one text at a time and is
// used by one thread.
#pragma once

#include "core/font.h"
#include "platform/canvas.h"
#include "platform/rect.h"
#include "text/html_tags.h"
#include "text/text_align.h"

#include <QString>
#include <QStringList>

#include <vector>

class FontFace;

class TfrxDrawText {
public:
    static constexpr int MeasureDpi = 600;
    static constexpr int ScreenDpi = 96;
    // Flags of a wrapped line.
    static constexpr int ParaStart = 1; // first line of a source line
    static constexpr int ParaEnd = 2;   // last line of a source line

    TfrxDrawText();

    // The calling thread's instance, which text objects use to measure and
    // draw themselves: the layout state lasts from one text's preparation to
    // its use, so threads that lay out text side by side each need their own.
    static TfrxDrawText& ForThisThread();

    void AssignFont(const TFont& font);
    void AssignOptions(bool wordWrap, bool tagsEnabled, int rotation, bool wysiwyg, bool clipped, bool wordBreak,
                       bool rtlReading);
    void AssignSpacing(double lineSpacing, double charSpacing, double paragraphGap);
    // The text box in report pixels at scale 1 and the same box on the output
    // surface; the print scale is 1 except while printing.
    void AssignBounds(const TRect& textBox, const TRect& deviceBox, double printScale, double scaleX, double scaleY);
    bool UseDefaultCharset = false;

    // Parses the markup of the source lines and wraps them.
    void LoadText(const QStringList& sourceLines);
    // For the parts of a text split over pages: no first-line indent on a
    // continuation, full justification of a last line cut mid-paragraph.
    void MarkParagraphBreaks(bool firstParaBreak, bool lastParaBreak);
    void Render(Canvas& canvas, TextHAlign hAlign, TextVAlign vAlign);

    // Report pixels.
    double LineStep() const;
    double MeasureHeight() const;
    double MeasureWidth();
    // What is left of the text box below the last line of the text that
    // fits; 0.0001 when lines fill it exactly, so that "nothing left" stays
    // apart from "no line fits" (0).
    double SpareHeight() const;

    // Cuts the text after the lines that fit the text box. `rest` is the
    // source text that did not fit, prefixed with the tags of its style.
    void SplitAtBottom(bool& paraBroken, QString& rest);
    // The source text that was kept (each line followed by CR LF).
    const QString& KeptText() const { return source_; }

    // The text without the markup tags that the layout recognises.
    static QString StripTags(const QString& text);
    // The wrapped lines, each followed by CR LF.
    QString WrappedLines() const;

    int LineCount() const { return int(lines_.size()); }
    const QString& Line(int index) const { return lines_.at(size_t(index)).Text; }
    int LineFlags(int index) const { return lines_.at(size_t(index)).Flags; }
    const TfrxHTMLTagsList& Tags() const { return tags_; }

private:
    struct WrappedLine {
        QString Text;
        int Flags = 0;
        int Width600 = -1; // measured with spacing while wrapping, when the line is a whole paragraph
        bool Hyphenated = false; // the wrapping broke a word here and added the "-"
        int SourceStart = -1;    // first line of a source line: where that line starts in the source text
    };
    struct MeasureFont {
        QString Name = QStringLiteral("Arial");
        TFontStyles Style = 0;
        int Charset = DEFAULT_CHARSET;
        TColor Color = clBlack;
        int Height = -83;
    };

    void wrapParagraph(QString s, int fullWidth, int spacing, int firstWidth);
    void addLine(const QString& text) { lines_.push_back({text, 0}); }
    int measureWidthOf(int index);
    void measureAt600(TFontStyles style, QStringView text, int* advances) const;
    void drawLine(Canvas& canvas, const QString& text, TextHAlign align, int index, int width, int y, int x);
    CanvasFont deviceFont(const Canvas& canvas, int sizePoints, TFontStyles style, TColor color, bool forRun) const;

    MeasureFont measureFont_;
    int fontSize_ = 10;
    TfrxHTMLTagsList tags_;
    double charSpacing_ = 0;
    double lineSpacing_ = 2;
    double paragraphGap_ = 0;
    int options_ = 0;
    TRect textBox_;
    TRect deviceBox_;
    double printScale_ = 1;
    double scaleX_ = 1;
    double scaleY_ = 1;
    int rotation_ = 0;
    bool rtlReading_ = false;
    bool wordBreak_ = false;
    bool wordWrap_ = true;
    bool wysiwyg_ = true;
    QString source_;
    std::vector<WrappedLine> lines_;
    std::vector<int> advances_;
    std::vector<int> scratch_;
    mutable const FontFace* face_ = nullptr;
    mutable QString faceName_;
    mutable TFontStyles faceStyle_ = 0;
    mutable int faceCharset_ = 0;
};
