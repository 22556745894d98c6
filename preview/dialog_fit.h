// Dialogs as a desktop expects them: a title bar with the close button only,
// and a size that shows the whole title, every tab and every control.
#pragma once

class QDialog;
class QString;

// Call at the end of a dialog's constructor, once its layout is complete.
void FitDialog(QDialog* dialog);

// The width a window needs for the window manager to show its whole title,
// with the program's name after a dash when the title lacks it.
int TitleBarWidth(const QString& title);
