// The six groups of the core library's functions, each registered into a
// script under its category name by the core module.
#pragma once

class TfsScript;

void DefineConversionFunctions(TfsScript& script); // "ctConv"
void DefineFormatFunctions(TfsScript& script);     // "ctFormat"
void DefineDateFunctions(TfsScript& script);       // "ctDate"
void DefineStringFunctions(TfsScript& script);     // "ctString"
void DefineMathFunctions(TfsScript& script);       // "ctMath"
void DefineOtherFunctions(TfsScript& script);      // "ctOther"
