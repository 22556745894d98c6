// What the system variables ("Date", "Page#", "Line"...) answer during a run:
// the engine and the prepared pages keep these numbers up to date.
#pragma once

#include "core/variant.h"

#include <QString>

#include <optional>

struct TfrxSystemValues {
    double StartDate = 0; // date-time values of the engine's start
    double StartTime = 0;
    int LogicalPageNo = 0;   // "Page"
    int CurrentPage = 0;     // index of the prepared page; "Page#" is one more
    int LogicalTotalPages = 0; // "TotalPages"
    int TotalPages = 0;      // "TotalPages#": pages of the first pass
    int CurLine = 0;         // "Line"
    int CurLineThrough = 0;  // "Line#"
};

// The value of a system variable (name in any letter case), none for other names.
std::optional<Variant> SystemVariableValue(const QString& name, const TfrxSystemValues& values);
