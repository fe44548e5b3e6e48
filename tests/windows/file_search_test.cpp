// What file search asks of the file system: folder listings that never follow a link, and the
// system's folder layout.
#include "platform/file_search_system.h"
#include "platform/windows/file_search_system_windows.h"
#include "platform/windows/win_text.h"
#include "test_support.h"

#include <algorithm>
#include <doctest.h>
#include <map>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

// The temporary folder as UTF-8, the form the file search functions take.
std::string tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return narrow(buffer);
}

// CREATE_ALWAYS makes an empty file, or empties an existing one. The handle closes when `file`
// goes out of scope, and REQUIRE stops the test if the file could not be made.
void writeFile(const std::string& path) {
    UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    REQUIRE(file);
}

// Keyed by name, so the comparison ignores the order of the listing; if a name appeared twice,
// only its last kind would be kept.
std::map<std::string, EntryKind> entriesOf(const FolderListing& listing) {
    std::map<std::string, EntryKind> entries;
    for (std::size_t i = 0; i < listing.size(); ++i)
        entries[std::string(listing.name(i))] = listing.kind(i);
    return entries;
}

// "name:kind ..." for the failure message.
std::string describe(const std::map<std::string, EntryKind>& entries) {
    std::string text;
    for (const auto& [name, kind] : entries)
        text += name + ":" + std::to_string(static_cast<int>(kind)) + " ";
    return text;
}

} // namespace

TEST_CASE("file search: a listing holds the direct entries with their kinds, names in UTF-8") {
    // A folder name unique to this run keeps leftovers from earlier runs from mixing into the
    // listing.
    const std::string root = joinPath(tempFolder(), uniqueName("ks_listing"));
    REQUIRE(CreateDirectoryW(widen(root).c_str(), nullptr));
    REQUIRE(CreateDirectoryW(widen(joinPath(root, "sub folder")).c_str(), nullptr));
    // The non-ASCII name checks that names come back unchanged in UTF-8. The .lnk file is an
    // ordinary file, not a link.
    writeFile(joinPath(root, "报告 2024.pdf"));
    writeFile(joinPath(root, "Shortcut.lnk"));
    writeFile(joinPath(joinPath(root, "sub folder"), "below.txt"));
    // Links are reported as links where the system lets this user make one (Wine 8 reports
    // success without making it; the kinds themselves are the next test's table).
    const std::wstring link = widen(joinPath(root, "link"));
    // A link counts as made only when the call succeeds and the link's attributes can then be
    // read; this second check covers a system that reports success without creating anything.
    const bool linked =
        CreateSymbolicLinkW(link.c_str(), widen(joinPath(root, "sub folder")).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY |
                                SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
        GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;

    FolderListing listing;
    // The expected map has no "left over", so a listing that kept old entries and added to them
    // would fail.
    listing.add("left over", EntryKind::Other); // cleared by the listing
    std::string error;
    REQUIRE_MESSAGE(listFolder(root, listing, &error), error);
    std::map<std::string, EntryKind> expected{{"sub folder", EntryKind::Folder},
                                              {"报告 2024.pdf", EntryKind::File},
                                              {"Shortcut.lnk", EntryKind::File}};
    if (linked)
        expected["link"] = EntryKind::Link;
    // below.txt is not expected here, because a listing holds only the folder's direct entries.
    CHECK_MESSAGE(entriesOf(listing) == expected, describe(entriesOf(listing)));

    // The same listing object serves the next folder; a trailing separator changes nothing.
    REQUIRE(listFolder(joinPath(root, "sub folder") + "\\", listing, &error));
    // Only the file in the subfolder is present, so the entries of the first listing were cleared.
    CHECK(entriesOf(listing) == std::map<std::string, EntryKind>{{"below.txt", EntryKind::File}});
    MESSAGE("symbolic link made: ", linked);
}

TEST_CASE("file search: symbolic links and junctions are links, other reparse points are not") {
    struct Case {
        DWORD attributes;
        DWORD tag;
        EntryKind kind;
    };
    const DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
    const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
    // Each case sets attribute bits and a reparse tag. The symlink and mount-point tags give Link
    // whether or not the folder bit is set. The other two tags fall back to Folder or File by the
    // folder bit. Hidden, system and archive bits change nothing, and the device bit alone gives
    // Other.
    for (const Case& c : {
             Case{FILE_ATTRIBUTE_NORMAL, 0, EntryKind::File},
             Case{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0, EntryKind::File},
             Case{folder, 0, EntryKind::Folder},
             Case{folder | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, 0, EntryKind::Folder},
             Case{reparse | folder, IO_REPARSE_TAG_SYMLINK, EntryKind::Link},
             Case{reparse, IO_REPARSE_TAG_SYMLINK, EntryKind::Link},
             Case{reparse | folder, IO_REPARSE_TAG_MOUNT_POINT, EntryKind::Link},
             // A cloud placeholder (OneDrive) and a deduplicated file.
             Case{reparse | folder, 0x9000601AUL, EntryKind::Folder},
             Case{reparse, 0x80000013UL, EntryKind::File},
             Case{FILE_ATTRIBUTE_DEVICE, 0, EntryKind::Other},
         }) {
        CAPTURE(c.attributes);
        CAPTURE(c.tag);
        CHECK(entryKindOf(c.attributes, c.tag) == c.kind);
    }
}

TEST_CASE("file search: a folder that cannot be listed gives an error and no entries") {
    const std::string missing = joinPath(tempFolder(), uniqueName("ks_missing"));
    FolderListing listing;
    // The stale entry checks that a failed listing also leaves the listing empty.
    listing.add("stale", EntryKind::File);
    std::string error;
    CHECK_FALSE(listFolder(missing, listing, &error));
    CHECK(listing.empty());
    // The error starts with "cannot list " followed by the path that was asked for.
    CHECK(error.find("cannot list " + missing) == 0);

    const std::string file = joinPath(tempFolder(), uniqueName("ks_plain")) + ".txt";
    writeFile(file);
    // A plain file is not a folder, so listing it fails; the error pointer may be null.
    CHECK_FALSE(listFolder(file, listing, nullptr));
    CHECK(listing.empty());
}

TEST_CASE("file search: paths joined and written the system's way") {
    struct Case {
        std::string folder, name, joined;
    };
    // A backslash is added only when the folder does not already end in a separator. A forward
    // slash at the end is kept as it is, "D:" becomes "D:\x", and an empty name gives the folder
    // with a trailing separator.
    for (const Case& c :
         {Case{"C:\\Users\\a", "b.txt", "C:\\Users\\a\\b.txt"},
          Case{"C:\\Users\\a\\", "b.txt", "C:\\Users\\a\\b.txt"},
          Case{"C:/Users/a/", "b.txt", "C:/Users/a/b.txt"}, Case{"D:\\", "", "D:\\"},
          Case{"D:", "x", "D:\\x"}, Case{"C:\\Users\\a", "", "C:\\Users\\a\\"}}) {
        CAPTURE(c.folder);
        CHECK(joinPath(c.folder, c.name) == c.joined);
    }
    // Forward slashes become backslashes, while spaces and non-ASCII characters stay unchanged.
    CHECK(nativePath("C:/Users/a b/文档") == "C:\\Users\\a b\\文档");
    // These compare against fixed values, so they hold only on a machine with this standard layout
    // and D: as its one data drive. The personal folders must come in exactly this order.
    CHECK(usersFolder() == "C:\\Users");
    CHECK(personalFolders("C:\\Users\\kim") ==
          std::vector<std::string>{"C:\\Users\\kim\\Desktop", "C:\\Users\\kim\\Documents",
                                   "C:\\Users\\kim\\Downloads", "C:\\Users\\kim\\Pictures",
                                   "C:\\Users\\kim\\Videos", "C:\\Users\\kim\\Music"});
    CHECK(applicationFolders() ==
          std::vector<std::string>{"C:\\Program Files", "C:\\Program Files (x86)"});
    CHECK(dataDrives() == std::vector<std::string>{"D:\\"});
    // No names are excluded on this system.
    CHECK(systemExcludedNames().empty());
}
