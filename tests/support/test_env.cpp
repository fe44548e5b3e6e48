#include "support/test_env.h"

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

void ScopedEnv::unset(const char* name) {
    remember(name);
    qunsetenv(name);
}

} // namespace ks::test
