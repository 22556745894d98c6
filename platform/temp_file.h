// Temporary files of the report, its exports and the mail sender: unique names
// with the prefix "fr" and the process id, "fr<pid>-XXXXXX.tmp", in the
// report's temporary folder or the system's.
#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>

// Creates an empty file "fr<pid>-<unique>.tmp" and hands back its path; the caller
// deletes it (or renames it, or takes its name for a folder) when done. An empty
// `folder` means the system's temporary folder; a folder that does not exist or
// refuses the file raises Exception.
QString createTempFile(const QString& folder);

// An open read-write temporary file named like createTempFile's, deleted when the
// object is destroyed.
std::unique_ptr<QTemporaryFile> openTempFile(const QString& folder);

// The name pattern of a temporary file (the prefix "fr" then `kind`, as
// "Pic"), for files made elsewhere with their own QTemporaryFile.
QString TempFileTemplate(const QString& folder, const QString& kind = QString());

// Removes the temporary files in `folder` (empty: the system's) that killed
// runs left behind; returns how many. The program calls it as it starts.
int RemoveTempFileLeftovers(const QString& folder = QString());
