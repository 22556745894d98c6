// Where the attachments handed to the desktop mail client wait: the client
// reads them only when the operator sends the message, long after the
// hand-off has returned, so they are kept in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache) and cleared away at a later hand-off.
#pragma once

#include <QString>

#include <chrono>

// The folder of all hand-offs: <cache>/vantor-protocol/mail.
QString HandOffRoot();
// How long a hand-off's attachments are kept: the operator may leave the
// message unsent in the mail client for a while.
constexpr std::chrono::hours kHandOffKeep{24 * 7};

// Removes the hand-offs older than `keep` (at the program's start and at
// every hand-off).
void ClearOldHandOffs(std::chrono::hours keep = kHandOffKeep);
// Clears old hand-offs and makes a new, empty folder readable by the user
// only, for one message's attachments. Raises Exception when it cannot be made.
QString NewHandOffFolder(std::chrono::hours keep = kHandOffKeep);
