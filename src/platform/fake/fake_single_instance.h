#pragma once

#include "platform/platform.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace ks::platform::fake {

// Claims shared through one registry, as processes share a session. A second claim of a taken
// name calls the holder's raise handler at once (tests have no second process).
class FakeInstanceRegistry {
public:
    std::set<std::string> taken;
    std::map<std::string, std::function<void()>> raiseHandlers;
};

class FakeSingleInstance final : public SingleInstance {
public:
    explicit FakeSingleInstance(FakeInstanceRegistry* registry) : _r(registry) {}
    ~FakeSingleInstance() override;
    Claim claim(const std::string& name) override;
    void setRaiseHandler(std::function<void()> handler) override;

private:
    FakeInstanceRegistry* _r;
    std::string _held;
    std::function<void()> _handler;
};

} // namespace ks::platform::fake
