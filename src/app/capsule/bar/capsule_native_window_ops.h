#pragma once

#include "app/capsule/bar/capsule_window_ops.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWindow;

namespace ks {

// The capsule's window operations through the host's window channel (NativeWindow); showing
// goes to the process's own window.
class CapsuleNativeWindowOps final : public CapsuleWindowOps {
public:
    // `window` is the one show() shows: the capsule process's own. Without one, show() fails
    // and the other operations still reach the host.
    explicit CapsuleNativeWindowOps(QWindow* window = nullptr);

    void setWindowSize(double w, double h, Done done) override;
    void setTopCenter(Done done) override;
    void setWindowBounds(double x, double y, double w, double h, Done done) override;
    void readCenterX(std::function<void(double x, const QString& error)> done) override;
    void show(Done done) override;

private:
    // Answers arriving after this object is gone are dropped.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    QPointer<QWindow> _window;
};

} // namespace ks
