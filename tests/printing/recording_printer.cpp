/*
 * RecordingPrinter stands in for a real printer in tests. The constructor fills the paper list
 * from the shared paper size table and starts on portrait A4. Every paper change goes through
 * SetPaper, and SetPaperForPrint also logs a set-up line that each later sheet keeps.
 * StartPrintPage clears the recording canvas and opens a new sheet, and EndPrintPage copies the
 * texts the canvas recorded into that sheet, so the two must come in pairs and in that order.
 * SheetTexts then reduces each sheet to the texts drawn on it.
 */
#include "recording_printer.h"

#include "core/paper.h"

#include <QRegularExpression>

RecordingPrinter::RecordingPrinter(double margin, int dpi)
    : TfrxCustomPrinter(QStringLiteral("recorder"), QString()), margin_(margin), device_(dpi, dpi, true)
{
    // The same dpi is used on both axes, and the recording canvas was built with it too.
    dpi_ = {dpi, dpi};
    for (const PaperSize& paper : PaperSizes())
        papers_.Add(paper.Name(), paper.number);
    SetPaper(PaperA4, 0, 0, poPortrait);
    initialized_ = true;
}

void RecordingPrinter::SetPaper(int paper, double width, double height, TPrinterOrientation orientation)
{
    // A paper number found in the dimension table overrides the given width and height, and
    // landscape swaps them. Otherwise the caller's size is kept unswapped. Every change resets all
    // four margins to the one margin passed to the constructor.
    if (const auto size = PaperDimensions(paper)) {
        width = size->width;
        height = size->height;
        if (orientation == poLandscape)
            std::swap(width, height);
    }
    paper_ = paper;
    paperWidth_ = width;
    paperHeight_ = height;
    orientation_ = orientation;
    leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = margin_;
}

bool RecordingPrinter::SetPaperView(int paper, double width, double height, TPrinterOrientation orientation)
{
    SetPaper(paper, width, height, orientation);
    return true;
}

bool RecordingPrinter::SetPaperForPrint(int paper, double width, double height, TPrinterOrientation orientation,
                                        int bin, int duplex, int copies)
{
    SetPaper(paper, width, height, orientation);
    // The line is kept in setup_ so that each sheet started later records the set-up in force.
    // Width and height here are the values after the table lookup and the landscape swap.
    setup_ = QStringLiteral("setup %1 %2x%3 %4 bin=%5 duplex=%6 copies=%7")
                 .arg(paper)
                 .arg(paperWidth_)
                 .arg(paperHeight_)
                 .arg(orientation == poLandscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                 .arg(bin)
                 .arg(duplex)
                 .arg(copies);
    calls.append(setup_);
    return true;
}

void RecordingPrinter::StartPrintPage()
{
    calls.append(QStringLiteral("page"));
    device_.Clear();
    // The new sheet starts with no texts. EndPrintPage appends to sheets.back(), so a page must
    // have been started before it ends.
    sheets.push_back({{}, setup_});
}

void RecordingPrinter::EndPrintPage()
{
    // "text 12,30 "Протокол" font=…" → "Протокол at 12,30"
    static const QRegularExpression text(QStringLiteral("^text (-?\\d+),(-?\\d+) \"([^\"]*)\""));
    // Only recorded calls matching the pattern are kept. Capture 3 is the quoted text, and
    // captures 1 and 2 are its x and y.
    for (const QString& call : device_.Calls(QStringLiteral("text"))) {
        const auto m = text.match(call);
        if (m.hasMatch())
            sheets.back().texts.append(m.captured(3) + QStringLiteral(" at ") + m.captured(1) + QLatin1Char(',') +
                                       m.captured(2));
    }
}

QStringList RecordingPrinter::SheetTexts() const
{
    QStringList result;
    for (const Sheet& sheet : sheets) {
        QStringList names;
        for (const QString& t : sheet.texts)
            names.append(t.section(QStringLiteral(" at "), 0, 0));
        result.append(names.join(QLatin1Char('+')));
    }
    return result;
}
