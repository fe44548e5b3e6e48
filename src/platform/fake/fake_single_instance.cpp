/*
 * Claims a name in the shared registry. A later claim of the same name calls the holder's raise
 * handler and returns AlreadyRunning. The holder's destructor frees both the name and its handler.
 */
#include "platform/fake/fake_single_instance.h"

namespace ks::platform::fake {

FakeSingleInstance::~FakeSingleInstance() {
    if (!_held.empty()) {
        _r->taken.erase(_held);
        _r->raiseHandlers.erase(_held);
    }
}

SingleInstance::Claim FakeSingleInstance::claim(const std::string& name) {
    if (_r->taken.count(name)) {
        const auto it = _r->raiseHandlers.find(name);
        if (it != _r->raiseHandlers.end() && it->second)
            it->second();
        return Claim::AlreadyRunning;
    }
    _r->taken.insert(name);
    _held = name;
    if (_handler)
        _r->raiseHandlers[name] = _handler;
    return Claim::First;
}

void FakeSingleInstance::setRaiseHandler(std::function<void()> handler) {
    _handler = std::move(handler);
    if (!_held.empty())
        _r->raiseHandlers[_held] = _handler;
}

} // namespace ks::platform::fake
