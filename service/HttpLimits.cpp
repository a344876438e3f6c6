#include "service/HttpLimits.h"

namespace velmora::service {

std::size_t headByteBudget(const HttpLimits& limits) {
    // Request line: method, spaces, version, line end; every field line: ": " and its line end
    // (and some room for blanks around values); the empty line.
    return 64 + static_cast<std::size_t>(limits.maxUrlBytes) +
           static_cast<std::size_t>(limits.maxHeaderBytes) +
           16 * static_cast<std::size_t>(limits.maxHeaders) + 2;
}

} // namespace velmora::service
