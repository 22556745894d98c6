// The verification protocol built into the program: an A4 report carried
// as an embedded report file and loaded into the program's report at start.
#pragma once

#include <QByteArray>

class TfrxReport;

// The bytes of the embedded report file.
QByteArray ProtocolTemplateFile();

// Replaces the report's content with the built-in protocol. Problems the
// file would cause go to the report's Errors, as with any report file.
void LoadProtocolTemplate(TfrxReport& report);
