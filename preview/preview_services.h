// Installs the windowed part of the report services: the preview window that
// ShowReport and ShowPreparedReport open, the message box for errors and the
// password dialog used when a protected report is loaded.
#pragma once

// Once at start, after the application object exists.
void RegisterPreviewServices();
