// Reads one value of an INI text file with the results of the Windows
// private-profile read, which is what the measuring software that writes the
// protocol data file expects its reader to do.
#pragma once

#include <QString>

// Longest value handed back, in bytes of the file's encoding: the private-profile
// read fills a 2048-byte buffer including its terminator.
inline constexpr int kIniValueMaxBytes = 2047;

// The value of `key` in section `section` of the INI file at `filePath`, or
// `defaultValue` when there is no file there (a directory is not a file), no such
// section, no such key, or the key's line has no "=".
//
// Matching and value rules:
// - section and key names match without regard to case; blanks (space, tab,
//   vertical tab, form feed) around names and values do not count;
// - only the first section of a name is read, and within it the first line of a
//   key wins, so a key that appears only in a later duplicate section is absent;
// - one pair of enclosing quotes (both double or both single) is removed, then the
//   value is cut to kIniValueMaxBytes bytes, never inside a UTF-8 sequence;
// - lines end with CR LF, LF or CR; lines starting with ';' are comments; lines
//   before the first section header belong to no section;
// - a line of any length is read: of one longer than 1 MiB the name and the
//   start of the value must lie in its first MiB (a longer name matches
//   nothing), and its value is cut as any other;
// - the text is UTF-8 when the whole file is valid UTF-8 (a leading byte-order
//   mark is skipped), otherwise Windows-1251 (a leading UTF-8 mark is
//   skipped there too).
//
// Nothing is cached: every call reads the file again, and reading stops as soon
// as the answer cannot change. Throws Exception when the file cannot be opened or
// read, or when a NUL byte in the part read shows it is not a text file (UTF-16
// included).
QString readIniValue(const QString& filePath, const QString& section, const QString& key,
                     const QString& defaultValue = QString());
