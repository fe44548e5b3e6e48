#pragma once

#include <QByteArray>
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

private:
    void remember(const char* name);
    std::map<QByteArray, std::optional<QByteArray>> _saved;
};

} // namespace ks::test
