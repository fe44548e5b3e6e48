#include "app/viewmodel/vm_labels.h"

#include "app/l10n/strings.h"

namespace ks {

QString VmLabels::vmDone() const {
    return _texts->vmDone();
}

QString VmLabels::vmRequestFailed() const {
    return _texts->vmRequestFailed();
}

QString VmLabels::vmConnectionFailed() const {
    return _texts->vmConnectionFailed();
}

QString VmLabels::vmConnectionFailedWithError(const QString& error) const {
    return _texts->vmConnectionFailedWithError(error);
}

QString VmLabels::vmToolOpened() const {
    return _texts->vmToolOpened();
}

} // namespace ks
