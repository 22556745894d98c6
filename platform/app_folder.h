// The folder of the running program, where its default data file is looked for.
#pragma once

#include <QString>

// The folder of the executable with a trailing separator ("/opt/vantor/bin/").
// Works before the application object exists too.
QString applicationFolder();
