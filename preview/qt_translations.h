// Qt's own texts in the program's language: the file dialogs, the buttons of
// message boxes, the menu of a text box.
#pragma once

// Russian whatever the desktop's locale, as every other text of the program
// is Russian. Once, after the application object exists.
void InstallQtTranslations();
