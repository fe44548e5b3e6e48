#pragma once

// Files and folders only this user may use: the diagnostic logs (which hold what the user
// typed) and the folder of the capsule link's socket. Paths are UTF-8. A refusal is reported
// on stderr once per path, so that a log refused on every line does not flood the terminal.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace ks::platform {

// Makes `path` a folder of this user that nobody else can enter, with the folders above it
// that are missing. Linux: created 0700, an own folder tightened to 0700; a symbolic link,
// another user's folder or anything that is not a folder is refused. Windows: created (the
// profile's folders are the user's already). Returns whether the folder may be used.
bool ensurePrivateFolder(const std::string& path);

// Opens `path` for appending; no program this process starts inherits it. Linux: created 0600
// (an existing file of the user is tightened to 0600); a symbolic link, another user's file and
// anything that is not a regular file are refused, and a FIFO planted there never blocks the
// call. Windows: the folder's permissions apply (the user's temporary folder is the user's
// own). Returns a C runtime file descriptor, -1 on failure.
int openPrivateAppend(const std::string& path);
// Closes what openPrivateAppend() returned when nothing else took it over.
void closeDescriptor(int fd);
// The same as a stdio stream; null on failure.
std::FILE* openPrivateAppendStream(const std::string& path);

// Which file an open descriptor or a path names, so that a log kept open can tell whether it
// is still the file at its path (not removed, moved away or replaced). Linux: device and inode.
// Windows: the volume only (the C runtime has no file number), so there it tells no more than
// whether something is at the path.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(int fd);
// `path` is UTF-8 and NUL-terminated; nothing when nothing is there.
std::optional<FileIdentity> identityAt(const char* path);

// Writes the bytes to `fd` in one call (repeated only for what a short write left over), so a
// log line written before a crash is whole in the file. Returns whether every byte went out.
bool writeAll(int fd, const char* data, std::size_t size);

// The process's current folder, UTF-8; empty when it cannot be told.
std::string currentFolder();

// Where the diagnostic logs go when no variable (TEMP, TMP, TMPDIR) names a folder. Linux: a
// private "kestrova" folder in the user's runtime folder, else ~/.cache/kestrova, never the
// shared temporary folder. Windows: the user's temporary folder.
std::string fallbackLogFolder();

// The name a per-user local server called `name` listens on. Windows: the name itself (a pipe
// of the session). Linux: a socket path in the user's runtime folder, else in a private folder
// of the user's own (kestrova-<uid> in the temporary folder, or ~/.cache/kestrova), so another
// user's server can neither collide nor be reached.
std::string privateServerName(const std::string& name);

} // namespace ks::platform
