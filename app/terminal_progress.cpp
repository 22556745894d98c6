/*
 * Keeps one progress line on standard error when it is a terminal: the report's progress events
 * rewrite that line with the stage and page, and the stop event clears it.
 */
#include "app/terminal_progress.h"

#include "report/custom_preview_pages.h"
#include "report/report.h"

#include <unistd.h>

#include <cstdio>

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void WriteProgressLine(const QString& text)
{
    // Carriage return, the text, then "erase to the end of the line": a
    // shorter line leaves nothing of a longer one behind.
    const QByteArray line = "\r" + text.toLocal8Bit() + "\x1b[K";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void ShowProgressOnTerminal(TfrxReport& report)
{
    if (!StandardErrorIsTerminal())
        return;
    report.OnProgress = [](TfrxReport* sender, TfrxProgressType type, int page) {
        // Without preview pages the total reads 0, as in "exporting page 3 of 0".
        const int total = sender->PreviewPages() ? sender->PreviewPages()->Count() : 0;
        switch (type) {
        case ptRunning:
            WriteProgressLine(QStringLiteral("vantor-protocol: preparing page %1").arg(page));
            break;
        case ptExporting:
            WriteProgressLine(QStringLiteral("vantor-protocol: exporting page %1 of %2").arg(page).arg(total));
            break;
        case ptPrinting:
            WriteProgressLine(QStringLiteral("vantor-protocol: printing page %1 of %2").arg(page).arg(total));
            break;
        }
    };
    // An empty text writes only the carriage return and the erase sequence, which clears the line.
    report.OnProgressStop = [](TfrxReport*, TfrxProgressType, int) { WriteProgressLine(QString()); };
}
