// The export filters of the program, made once in the order of the preview's
// export menu and kept until the program ends.
#pragma once

// Creates the filters (each enters the filter registry as it is made); a
// second call changes nothing.
void RegisterExportFilters();
