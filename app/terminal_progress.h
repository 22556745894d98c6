// Long headless runs show where they are on the terminal: one line on
// standard error, rewritten in place ("exporting page 12 of 400"), and
// cleared when the work ends. Nothing is written when standard error is no
// terminal, so logs and pipes stay clean.
#pragma once

#include <QString>

class TfrxReport;

bool StandardErrorIsTerminal();

// Connects the report's progress events to the line; does nothing when
// standard error is no terminal.
void ShowProgressOnTerminal(TfrxReport& report);

// Rewrites the line with `text`, or clears it when `text` is empty.
void WriteProgressLine(const QString& text);
