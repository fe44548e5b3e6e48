#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace ks {

// Files and folders only this user may read: the diagnostic logs (which hold what the user
// typed) and the capsule socket's folder. Shared by both process roles.
namespace UserFiles {

// Where the diagnostic logs go: TEMP, TMP or TMPDIR when one is set; otherwise on Linux
// $XDG_RUNTIME_DIR/kestrova, else ~/.cache/kestrova, made private to the user. Never the
// shared system temporary folder unless a variable names it.
QString logFolder();
// The variables logFolder() is worked out from, as one value: while it stays the same, so does
// the folder (as long as the folder itself is there). Cheap enough for every log line.
QByteArray logFolderKey();

// Makes `path` a folder of this user that nobody else can enter: creates it with mode 0700,
// tightens the mode of one the user already owns, and refuses a symbolic link, another user's
// folder or anything that is not a folder. Returns whether the folder may be used.
bool ensurePrivateFolder(const QString& path);

// Opens `path` for appending, created with mode 0600 (an existing file of the user is
// tightened to 0600). A symbolic link, another user's file or anything that is not a regular
// file is refused; a refused link is reported once per path on stderr. -1 on failure.
int openPrivateAppend(const QString& path);
// Closes what openPrivateAppend() returned when nothing else took it over.
void closeDescriptor(int fd);
// The same as a stdio stream; null on failure.
std::FILE* openPrivateAppendStream(const QString& path);

} // namespace UserFiles

} // namespace ks
