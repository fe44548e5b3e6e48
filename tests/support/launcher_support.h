#pragma once

#include "app/view/mini/mini_window.h"
#include "app/view/mini/mini_window_ops.h"

namespace ks::test {

// Window operations that go nowhere: for launcher tests and benchmarks that do not look at
// the window.
class NullMiniWindowOps final : public MiniWindowOps {
public:
    void desktopBounds(std::function<void(const QVariantMap&)> done) override { done({}); }
    void setWindowBounds(double, double, double, double,
                         std::function<void(const QString&)>) override {}
    void setWindowSize(double, double) override {}
    void setBlurGuard(int) override {}
    void sendCapsuleCommand(const QVariantMap&) override {}
    void setBlurHide(bool) override {}
};

// The launcher's result rows of one type (file, app, action, header, ...), as rowAt gives them.
inline QList<QVariantMap> resultRows(const MiniWindow& launcher, const QString& type) {
    QList<QVariantMap> out;
    for (const QVariant& r : launcher.results().rows())
        if (r.toMap().value(QStringLiteral("type")) == type)
            out.append(r.toMap());
    return out;
}

} // namespace ks::test
