// Where the protocol's data file is: the path given on the command line, or the
// default file beside the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The name of the default data file, looked for in the program's folder.
inline constexpr char16_t kDefaultDataFileName[] = u"VantorProtocol.ini";

// `arguments` are the command-line arguments after the program name (options
// already taken out), `programFolder` the program's folder with its trailing
// separator. The first argument, exactly as given (relative to the current
// folder), when a file exists there; otherwise programFolder followed by
// kDefaultDataFileName, whether or not that file exists. A directory is not a
// file and an empty path never exists; further arguments are ignored.
QString ResolveDataFilePath(const QStringList& arguments, const QString& programFolder);

// Whether a regular file (not a directory, FIFO or device) exists at `path`.
bool DataFileExists(const QString& path);
// The same for a path already in the file system's encoding.
bool DataFileExistsAt(const QByteArray& nativePath);
