// The verification protocol built into the program: an A4 report carried
// as an embedded report file and loaded into the program's report at start.
#pragma once

#include <QByteArray>
#include <QString>

class TfrxReport;

// The bytes of the embedded report file.
QByteArray ProtocolTemplateFile();

// Replaces the report's content with the built-in protocol. Problems the
// file would cause go to the report's Errors, as with any report file.
void LoadProtocolTemplate(TfrxReport& report);

// The report template of a run: the report file named, or the built-in
// protocol when the name is empty. A file that cannot be read, or that gives
// any entry in Errors, raises an error naming the file and what was wrong.
void LoadReportTemplate(TfrxReport& report, const QString& fileName);
