#include "core/log/secret_mask.h"

namespace VLCore::Log {

std::string maskSecret(const std::string& secret) {
    constexpr size_t kShown = 4;
    if (secret.size() <= kShown) return std::string(secret.size(), '*');
    return std::string(secret.size() - kShown, '*') + secret.substr(secret.size() - kShown);
}

}  // namespace VLCore::Log
