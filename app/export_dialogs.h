// The setup dialogs of the program's export filters, installed for the
// windowed run (a run without a window shows none).
#pragma once

void RegisterExportDialogs();
