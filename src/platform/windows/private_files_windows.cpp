#include "platform/private_files.h"
#include "platform/windows/win_text.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace ks::platform {

using windows_impl::narrow;
using windows_impl::widen;

namespace {

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool ensurePrivateFolder(const std::string& path) {
    std::wstring wide = widen(path);
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    while (wide.size() > 1 && wide.back() == L'\\')
        wide.pop_back();
    if (wide.empty())
        return false;
    // Every folder on the way, as far as it is missing; the drive or share itself fails
    // harmlessly. The folders below the user's profile are the user's already.
    for (std::size_t cut = wide.find(L'\\', 1); cut != std::wstring::npos;
         cut = wide.find(L'\\', cut + 1))
        CreateDirectoryW(wide.substr(0, cut).c_str(), nullptr);
    CreateDirectoryW(wide.c_str(), nullptr);
    return isFolder(wide);
}

int openPrivateAppend(const std::string& path) {
    if (path.empty())
        return -1;
    // Not inherited: the programs this process starts get no log of ours.
    return ::_wopen(widen(path).c_str(),
                    _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

void closeDescriptor(int fd) {
    if (fd >= 0)
        ::_close(fd);
}

std::FILE* openPrivateAppendStream(const std::string& path) {
    const int fd = openPrivateAppend(path);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::_fdopen(fd, "a");
    if (!f)
        ::_close(fd);
    return f;
}

std::optional<FileIdentity> identityOf(int fd) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), 0};
}

std::optional<FileIdentity> identityAt(const char* path) {
    struct _stat64 st {};
    if (::_wstat64(widen(path).c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), 0};
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const unsigned chunk = size > 0x40000000u ? 0x40000000u : unsigned(size);
        const int written = ::_write(fd, data, chunk);
        if (written < 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

std::string currentFolder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0)
        return {};
    std::wstring buffer(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, buffer.data());
    if (written == 0 || written >= length)
        return {};
    buffer.resize(written);
    return narrow(buffer);
}

std::string fallbackLogFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring folder =
        length > 0 && length <= MAX_PATH + 1 ? std::wstring(buffer, length) : std::wstring();
    // As a folder name, without the separator the system adds.
    if (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return narrow(folder);
}

std::string privateServerName(const std::string& name) {
    // A pipe name of the session; the pipe server serves only the process it started.
    return name;
}

} // namespace ks::platform
