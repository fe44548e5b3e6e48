#pragma once

#include <QString>

namespace ks {

class S;

// Every text the chat view model produces, from the catalogue it is given (the screen's, which
// is the Chinese one: the locale is fixed to Chinese).
class VmLabels {
public:
    explicit VmLabels(const S& texts) : _texts(&texts) {}

    QString vmDone() const;
    QString vmRequestFailed() const;
    QString vmConnectionFailed() const;
    QString vmConnectionFailedWithError(const QString& error) const;
    QString vmToolOpened() const;

private:
    const S* _texts;
};

} // namespace ks
