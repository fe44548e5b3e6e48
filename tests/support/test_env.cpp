/*
 * Restores the process environment after a test and builds a separate environment for programs a
 * test starts. ScopedEnv records a variable's value only the first time set or unset touches that
 * name, so later changes to the same name keep the value from before the test. The destructor then
 * puts each recorded value back, or removes the variable if it was absent.
 * isolatedProgramEnvironment edits a copy of the system environment and leaves this process's own
 * environment unchanged.
 */
#include "support/test_env.h"

#include <QDir>
#include <QtGlobal>

namespace ks::test {

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : _saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void ScopedEnv::remember(const char* name) {
    // Only the first touch of a name is saved, so setting the same variable twice still restores
    // the value it had before the test.
    if (_saved.count(name))
        return;
    if (qEnvironmentVariableIsSet(name))
        _saved[name] = qgetenv(name);
    else
        _saved[name] = std::nullopt;
}

void ScopedEnv::set(const char* name, const QString& value) {
    remember(name);
    qputenv(name, value.toUtf8());
}

void ScopedEnv::setPrivateFolders(const QString& dir) {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TEMP", "LOCALAPPDATA"})
        set(name, dir);
}

void ScopedEnv::unset(const char* name) {
    remember(name);
    qunsetenv(name);
}

QProcessEnvironment isolatedProgramEnvironment(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir dir(root);
    const auto folder = [&dir](const QString& name) {
        // mkpath creates the folder and any missing parents under root before its path is
        // returned, so the started program gets folders that already exist.
        dir.mkpath(name);
        return dir.filePath(name);
    };
    env.insert("HOME", folder("home"));
    env.insert("XDG_CONFIG_HOME", folder("home/.config"));
    env.insert("XDG_DATA_HOME", folder("home/.local/share"));
    env.insert("XDG_CACHE_HOME", folder("home/.cache"));
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TEMP", "LOCALAPPDATA"})
        env.insert(name, root);
    // Port 0 is what makes the backend programs take free ports instead of the well-known ones, as
    // the header describes.
    env.insert("KESTROVA_BRIDGE_PORT", "0");
    env.insert("KESTROVA_SENSE_PORT", "0");
    // Removing these keeps this process's capsule role and bridge folder out of the child; the
    // header leaves choosing the role to the caller.
    env.remove("KESTROVA_CAPSULE");
    env.remove("KESTROVA_BRIDGE_DIR");
    return env;
}

} // namespace ks::test
