// The report's library module for scripts: unit constants, the report's
// enumerations, its classes with their script members, date parts, IIF and
// the aggregates, and ShowMessage obeying the report's silent mode.
#pragma once

class Persistent;

// Adds the module to the process-wide list of library modules (once); every
// script that loads its library afterwards gets it.
void RegisterReportScriptModule();

// The objects scripts know as "Engine" and "Outline". Their members act on
// the engine and outline of the report that the calling script belongs to
// (the script's "Report"), so one stand-in serves every report.
Persistent* ScriptEngineObject();
Persistent* ScriptOutlineObject();
