// Hands a file or a web address to the desktop's default program for it, as
// the preview does for hyperlinks and the exports do for finished files.
#pragma once

#include <QString>

// Starts xdg-open detached with `target` as its one argument (never through a
// shell, so no character of the target is interpreted). A target that is not an
// address with a scheme is passed as an absolute path, so a name starting with
// "-" is not taken for an option. False when xdg-open could not be started.
bool openDocument(const QString& target);
