#include "app/capsule/main/capsule_data.h"

namespace ks {

void CapsuleData::registerButton(const QString& id, std::function<void()> action) {
    _buttons.insert(id, std::move(action));
}

void CapsuleData::unregisterButton(const QString& id) {
    _buttons.remove(id);
}

bool CapsuleData::handleButton(const QString& id) {
    const auto it = _buttons.constFind(id);
    if (it == _buttons.cend() || !*it)
        return false;
    // A copy: the action may register buttons and so invalidate the iterator.
    const std::function<void()> action = *it;
    action();
    return true;
}

} // namespace ks
