#include "platform/Error.h"

#include <utility>

namespace platform {

Error::Error(int number, std::string description)
    : std::runtime_error(description), m_number(number), m_description(std::move(description)) {}

Error Error::withPrefix(const std::string& prefix) const { return Error(m_number, prefix + m_description); }

}  // namespace platform
