// Connects the dot-matrix export to the printers: whether there is one, raw
// jobs on the current printer of the printer list, and (for the windowed
// program) the print dialog that chooses printer, printer type and copies.
#pragma once

// The printer list and raw jobs; enough for the headless program.
void RegisterTxtExportPrinting();
// The print dialog before printing, and the setup dialog with its preview.
void RegisterTxtExportDialogs();
