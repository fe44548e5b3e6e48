#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

namespace ks {

// The host window operations the launcher uses. The default goes through the native window
// client; tests hand in a recorder.
class MiniWindowOps {
public:
    virtual ~MiniWindowOps() = default;
    // The work area ({x, y, width, height}); an empty map when the host cannot tell.
    virtual void desktopBounds(std::function<void(const QVariantMap&)> done) = 0;
    // `failed` runs with the reason when the host refused the bounds.
    virtual void setWindowBounds(double x, double y, double w, double h,
                                 std::function<void(const QString&)> failed) = 0;
    virtual void setWindowSize(double w, double h) = 0;
    virtual void setBlurGuard(int ms) = 0;
    virtual void sendCapsuleCommand(const QVariantMap& command) = 0;
    // Whether the host hides the window when it loses the focus.
    virtual void setBlurHide(bool enabled) = 0;
};

class NativeMiniWindowOps final : public MiniWindowOps {
public:
    void desktopBounds(std::function<void(const QVariantMap&)> done) override;
    void setWindowBounds(double x, double y, double w, double h,
                         std::function<void(const QString&)> failed) override;
    void setWindowSize(double w, double h) override;
    void setBlurGuard(int ms) override;
    void sendCapsuleCommand(const QVariantMap& command) override;
    void setBlurHide(bool enabled) override;
};

} // namespace ks
