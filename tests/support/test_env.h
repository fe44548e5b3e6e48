#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace ks::test {

// Sets and unsets environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    ~ScopedEnv();
    void set(const char* name, const QString& value);
    void unset(const char* name);
    // The runtime folder (where the capsule link's socket goes), temporary and data folders of
    // processes this test starts, all inside `dir`.
    void setPrivateFolders(const QString& dir);

private:
    void remember(const char* name);
    std::map<QByteArray, std::optional<QByteArray>> _saved;
};

// The environment for a whole Kestrova program started by a test: every per-user folder
// (home, configuration, data, cache, runtime, temporary) inside `root`, and backend programs that
// take free ports rather than the well-known ones (where the host then does not look either), so
// the test neither meets nor disturbs a Kestrova the user runs on the same machine. The process
// role is left to the caller.
QProcessEnvironment isolatedProgramEnvironment(const QString& root);

} // namespace ks::test
