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

} // namespace ks::test
