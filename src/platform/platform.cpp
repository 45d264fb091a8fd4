#include "platform.h"

namespace kvc::platform {
namespace {
std::unique_ptr<Platform>& Holder() {
    static std::unique_ptr<Platform> holder;
    return holder;
}
} // namespace

Platform& CurrentPlatform() {
    return *Holder();
}
void SetCurrentPlatform(std::unique_ptr<Platform> platform) {
    Holder() = std::move(platform);
}
bool HasCurrentPlatform() {
    return Holder() != nullptr;
}

} // namespace kvc::platform
