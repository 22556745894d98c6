// Dialogs as a desktop expects them: a title bar with the close button only,
// and a size that shows the whole title, every tab and every control.
#pragma once

class QDialog;

// Call at the end of a dialog's constructor, once its layout is complete.
void FitDialog(QDialog* dialog);
