#pragma once

#include <QPointF>
#include <QString>
#include <functional>

namespace ks {

// The window operations the capsule shell needs, each answered asynchronously; `done` gets an
// empty text on success or the error. The capsule process uses the host's window channel;
// tests use a scriptable fake.
class CapsuleWindowOps {
public:
    using Done = std::function<void(const QString& error)>;
    virtual ~CapsuleWindowOps() = default;

    virtual void setWindowSize(double w, double h, Done done) = 0;
    virtual void setTopCenter(Done done) = 0;
    virtual void setWindowBounds(double x, double y, double w, double h, Done done) = 0;
    // The horizontal centre of where setTopCenter puts the window, in logical pixels.
    virtual void readCenterX(std::function<void(double x, const QString& error)> done) = 0;
    virtual void show(Done done) = 0;
};

} // namespace ks
