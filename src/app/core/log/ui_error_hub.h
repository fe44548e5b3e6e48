#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace ks {

// The process-wide handler of UI errors. Installing a handler replaces the previous one for
// good; a handler whose owner is gone drops what is reported.
class UiErrorHub {
public:
    using Handler = std::function<void(const QString& text, const QString& stack)>;
    // owner == nullptr: the handler lives as long as the process.
    static void install(QObject* owner, Handler handler);
    static void report(const QString& text, const QString& stack = QString());
};

} // namespace ks
