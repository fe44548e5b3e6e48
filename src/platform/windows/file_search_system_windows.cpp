/*
 * Lists one folder's entries with FindFirstFileExW and FindNextFileW, giving each entry a kind
 * through entryKindOf, and supplies the path helpers and fixed root folders the walk starts from.
 * A FindHandle closes the search handle on every return from listFolder. Paths come in and go out
 * as narrow strings and are widened only for the API calls. Both joinPath and nativePath accept
 * either separator.
 */
#include "platform/windows/file_search_system_windows.h"

#include "platform/windows/win_text.h"

#include <windows.h>

namespace ks::platform {

using windows_impl::entryKindOf;
using windows_impl::errorText;
using windows_impl::narrow;
using windows_impl::widen;

namespace {

// Owns one find handle and closes it once, on destruction; copying is deleted so that two owners
// never close the same handle. INVALID_HANDLE_VALUE, which is what a failed FindFirstFileExW
// returns, is not closed.
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : _h(h) {}
    ~FindHandle() {
        if (_h != INVALID_HANDLE_VALUE)
            FindClose(_h);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return _h; }

private:
    HANDLE _h;
};

} // namespace

EntryKind windows_impl::entryKindOf(unsigned long attributes, unsigned long reparseTag) {
    // Only symbolic-link and mount-point tags make a link. A reparse point with any other tag and
    // the directory bit falls through to Folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT))
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Other;
    return EntryKind::File;
}

bool listFolder(const std::string& folder, FolderListing& out, std::string* error) {
    out.clear();
    std::wstring pattern = widen(folder);
    // Adds a separator only when one is missing, so "C:\Data" and "C:\Data\" both search
    // "C:\Data\*". An empty folder string searches just "*".
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    // No short names and larger reads: the walk only needs names and attributes.
    FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // An empty drive root has no entries at all, not even "." and "..".
        const DWORD attributes = GetFileAttributesW(widen(folder).c_str());
        // Only a not-found error on a path that exists and is a directory counts as an empty
        // listing; any other failure, or a missing path, is reported.
        if (code == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return true;
        if (error)
            *error = errorText("cannot list " + folder, code);
        return false;
    }
    std::string name;
    do {
        const wchar_t* wide = found.cFileName;
        // Skips "." and "..". The continue goes to the while condition, so the next entry is still
        // fetched.
        if (wide[0] == L'.' && (wide[1] == L'\0' || (wide[1] == L'.' && wide[2] == L'\0')))
            continue;
        name = narrow(wide);
        // dwReserved0 carries the reparse tag when the reparse-point attribute is set; entryKindOf
        // looks at the tag only in that case.
        out.add(name, entryKindOf(found.dwFileAttributes, found.dwReserved0));
    } while (FindNextFileW(find.get(), &found));
    // The loop ends when FindNextFileW fails. Only ERROR_NO_MORE_FILES marks the normal end; any
    // other code clears the partial listing, so callers never see half a folder.
    const DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
        out.clear();
        if (error)
            *error = errorText("cannot list " + folder, code);
        return false;
    }
    return true;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder);
    // An empty folder still gets a separator, so joinPath("", "a") is "\a". "C:\" joined with "x"
    // gives "C:\x" with no doubled separator.
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path.push_back('\\');
    path.append(name);
    return path;
}

std::string nativePath(std::string_view path) {
    std::string native(path);
    for (char& c : native) {
        if (c == '/')
            c = '\\';
    }
    return native;
}

std::string usersFolder() {
    return "C:\\Users";
}

// Builds the six paths under the profile with a backslash, whether or not each folder exists.
std::vector<std::string> personalFolders(const std::string& profile) {
    std::vector<std::string> folders;
    for (const char* name : {"Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music"})
        folders.push_back(profile + '\\' + name);
    return folders;
}

std::vector<std::string> applicationFolders() {
    return {"C:\\Program Files", "C:\\Program Files (x86)"};
}

std::vector<std::string> dataDrives() {
    return {"D:\\"};
}

std::vector<std::string> systemExcludedNames() {
    return {};
}

} // namespace ks::platform
