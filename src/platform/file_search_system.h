#pragma once

// What file search needs from the file system and from the system's folder layout. Paths are
// UTF-8 in the system's own form (its separator, its roots); nothing here follows a link.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::platform {

enum class EntryKind : std::uint8_t { Folder, File, Link, Other };

// The direct entries of one folder. The names share one buffer, so a listing reused for folder
// after folder stops allocating once it has grown to the largest folder.
class FolderListing {
public:
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    // UTF-8 on both systems (Linux: the name's own bytes, which may be no valid UTF-8).
    std::string_view name(std::size_t i) const {
        return std::string_view(_names).substr(_entries[i].offset, _entries[i].length);
    }
    EntryKind kind(std::size_t i) const { return _entries[i].kind; }

    void clear() {
        _names.clear();
        _entries.clear();
    }
    void add(std::string_view name, EntryKind kind) {
        _entries.push_back({std::uint32_t(_names.size()), std::uint32_t(name.size()), kind});
        _names.append(name);
    }

private:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        EntryKind kind;
    };
    std::string _names;
    std::vector<Entry> _entries;
};

// Lists the direct entries of `folder` ("." and ".." left out) into `out`, cleared first. A
// link is reported as a link, never as what it points to; only `folder` itself is entered
// through a link when it is one. False with `error` set when the folder cannot be listed;
// `out` is then empty, so a failed folder contributes nothing.
bool listFolder(const std::string& folder, FolderListing& out, std::string* error);

// `folder` followed by `name`, with the system's separator between them when `folder` does not
// end in one; an empty `name` gives the folder with its trailing separator.
std::string joinPath(std::string_view folder, std::string_view name);
// A UTF-8 path in the system's own form (separators).
std::string nativePath(std::string_view path);

// The folder that holds the users' profiles: the last fallback of the profile folder.
std::string usersFolder();
// The six personal folders in index order (desktop, documents, downloads, pictures, videos,
// music) for the given profile folder.
std::vector<std::string> personalFolders(const std::string& profile);
// System-wide application folders, in root order.
std::vector<std::string> applicationFolders();
// Data drives after the application folders, in root order.
std::vector<std::string> dataDrives();
// This system's own names of folders the index skips everywhere (recycle bin, volume
// bookkeeping), added after the common list.
std::vector<std::string> systemExcludedNames();

} // namespace ks::platform
