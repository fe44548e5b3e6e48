/*
 * Wraps the platform's private-file functions for Qt callers: paths are converted to native
 * separators and std::string before every call. logFolder() prefers a temporary folder named in
 * the environment and otherwise asks the platform for its fallback. logFolderKey() joins the
 * relevant variables into one comparable value.
 */
#include "channel/user_files.h"

#include "platform/private_files.h"

#include <QDir>

namespace ks::UserFiles {

namespace {

// Returns the first variable in list order that is non-empty; a variable set to an empty string is
// skipped.
QString firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

QString logFolder() {
    const QString named = firstSet({"TEMP", "TMP", "TMPDIR"});
    if (!named.isEmpty())
        return named;
    // Converted back to forward slashes, so callers see the same separators as for the environment
    // path.
    return QDir::fromNativeSeparators(QString::fromStdString(platform::fallbackLogFolder()));
}

QByteArray logFolderKey() {
    QByteArray key;
    // Also covers variables the platform fallback may depend on. The NUL after each value keeps,
    // for example, "ab" then "" distinct from "a" then "b".
    for (const char* name : {"TEMP", "TMP", "TMPDIR", "XDG_RUNTIME_DIR", "HOME", "USERPROFILE"}) {
        key += qgetenv(name);
        key += '\0';
    }
    return key;
}

bool ensurePrivateFolder(const QString& path) {
    return platform::ensurePrivateFolder(QDir::toNativeSeparators(path).toStdString());
}

int openPrivateAppend(const QString& path) {
    return platform::openPrivateAppend(QDir::toNativeSeparators(path).toStdString());
}

void closeDescriptor(int fd) {
    platform::closeDescriptor(fd);
}

std::FILE* openPrivateAppendStream(const QString& path) {
    return platform::openPrivateAppendStream(QDir::toNativeSeparators(path).toStdString());
}

} // namespace ks::UserFiles
