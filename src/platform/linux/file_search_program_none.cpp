/*
 * Supplies the file search program host for a system that has no such program:
 * createFileSearchProgramHost returns an object that reports no support and fails every run or
 * detached start with one fixed message.
 */
#include "platform/file_search_program.h"

namespace ks::platform {

namespace {

// Linux has no such program: every question answers "none" without starting anything.
class FileSearchProgramNone final : public FileSearchProgramHost {
public:
    bool supported() const override { return false; }
    std::string environment(const char*) const override { return {}; }
    std::string applicationFolder() const override { return {}; }
    bool fileExists(const std::string&) const override { return false; }
    // Only the error text is set; every other Outcome field keeps its default.
    Outcome run(const std::string&, const std::vector<std::string>&, bool, int) override {
        Outcome outcome;
        outcome.error = "not supported on this system";
        return outcome;
    }
    bool startDetached(const std::string&, const std::vector<std::string>&,
                       std::string* error) override {
        // A null error pointer is allowed; the failure then shows only in the false result.
        if (error)
            *error = "not supported on this system";
        return false;
    }
};

} // namespace

std::unique_ptr<FileSearchProgramHost> createFileSearchProgramHost() {
    return std::make_unique<FileSearchProgramNone>();
}

} // namespace ks::platform
