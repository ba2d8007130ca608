#include "apps/StandardStream.h"

namespace apps {

CLI::Validator notStandardStream(const std::string& stream, const std::string& what) {
  return CLI::Validator(
      [stream, what](std::string& value) {
        if (!isStandardStream(value)) return std::string();
        return "- stands for " + stream + ", which cannot be " + what + ": name a file (./- for a file named -)";
      },
      "");
}

CLI::Validator notEmptyName(const std::string& what) {
  return CLI::Validator([what](std::string& value) { return value.empty() ? what + ", not \"\"" : std::string(); }, "");
}

}  // namespace apps
