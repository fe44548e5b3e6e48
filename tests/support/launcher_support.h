#pragma once

#include "app/view/mini/mini_window.h"
#include "app/view/mini/mini_window_ops.h"

namespace ks {
class ChatVm;
}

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
};

// The launcher's backend calls through the chat view model, as the running program makes them.
MiniWindow::Rpc rpcThrough(ChatVm* chat);

} // namespace ks::test
