// The windows of the e-mail export in the windowed run: its dialog, filled
// from the filter or from the stored mail settings and written back on OK,
// and the progress window of a send.
#pragma once

class TfrxMailExport;
struct TfrxMailExportDialogValues;

// Installs the dialog for TfrxMailExport and the SMTP client's progress
// window, and clears away the attachments of old desktop hand-offs.
void RegisterMailWindows();

// What the dialog starts with: the stored settings when the filter uses the
// store and it has them, else the filter's properties; the message from the
// properties either way.
TfrxMailExportDialogValues MailDialogValues(const TfrxMailExport& filter);
// What OK does with the dialog's values: the filter's properties, the
// attachment format, and (with the store in use) the remembered account
// and the recent addresses and subjects.
void ApplyMailDialogValues(TfrxMailExport& filter, const TfrxMailExportDialogValues& values);
