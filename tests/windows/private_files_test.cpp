// The per-user files both process roles write: nested log folders made on demand, logs that
// grow by appending, and where the logs and the capsule link go without a variable naming them.
#include "platform/private_files.h"
#include "platform/windows/win_text.h"
#include "test_support.h"

#include <cstdio>
#include <doctest.h>
#include <fstream>
#include <io.h>
#include <sstream>

using namespace ks::platform;
using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

// Returns the system temp folder; GetTempPathW's result ends with a backslash, so callers append a
// name straight after it.
std::string tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return narrow(buffer);
}

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(widen(path).c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_CASE("private files: folders are made with the missing ones above them") {
    const std::string root = tempFolder() + uniqueName("ks_private");
    // Mixes backslashes and forward slashes, non-ASCII text and a trailing separator; the check
    // below expects all of it to become the nested folders a, b and the last name.
    const std::string nested = root + "\\a/b\\青梭\\";
    CHECK(ensurePrivateFolder(nested));
    CHECK(isFolder(root + "\\a\\b\\青梭"));
    CHECK(ensurePrivateFolder(nested)); // an existing folder is fine

    const std::string file = root + "\\file";
    // Creates an ordinary file, so the next checks can point folder creation at a file.
    std::FILE* f = openPrivateAppendStream(file);
    REQUIRE(f);
    std::fclose(f);
    // A path naming an existing file, a path below that file and an empty path are each expected
    // to fail.
    CHECK_FALSE(ensurePrivateFolder(file));
    CHECK_FALSE(ensurePrivateFolder(file + "\\below"));
    CHECK_FALSE(ensurePrivateFolder(""));
}

TEST_CASE("private files: logs are appended to, through descriptors and streams") {
    const std::string root = tempFolder() + uniqueName("ks_logs");
    REQUIRE(ensurePrivateFolder(root));
    const std::string log = root + "\\ks_debug.log";
    const int fd = openPrivateAppend(log);
    REQUIRE(fd >= 0);
    CHECK(_write(fd, "one\n", 4) == 4);
    closeDescriptor(fd);
    std::FILE* stream = openPrivateAppendStream(log);
    REQUIRE(stream);
    std::fputs("two\n", stream);
    std::fclose(stream);
    // Both openers must append: the stream's line lands after the descriptor's line instead of
    // overwriting it.
    CHECK(contentOf(log) == "one\ntwo\n");

    CHECK(openPrivateAppend(root + "\\missing\\x.log") == -1);
    CHECK(openPrivateAppend(root) == -1); // a folder
    CHECK(openPrivateAppendStream("") == nullptr);
    // -1 is what a failed open returns; closing it must not fail the run.
    closeDescriptor(-1);
}

TEST_CASE("private files: the fallback log folder and the capsule link's name") {
    const std::string folder = fallbackLogFolder();
    CHECK(isFolder(folder));
    // Expected without a trailing backslash, so callers append "\\name".
    CHECK(folder.back() != '\\');
    // An ordinary name is expected back unchanged.
    CHECK(privateServerName("Kestrova_Capsule") == "Kestrova_Capsule");
}
