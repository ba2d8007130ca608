#pragma once
// Reads a file of tab-separated fields line by line.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentModel.h"
#include "platform/Fields.h"

namespace host {

inline constexpr const char* kDelimitedTextReaderProgId = "Velmora.DelimitedTextReader";

class DelimitedTextReader : public virtual platform::com::Object {
 public:
  virtual void OpenFile(const std::string& path) = 0;
  /// The fields of the next line, numbered from 1.
  virtual platform::Fields ReadLine() = 0;
  /// -1 once the last line has been read, any other value while lines follow.
  virtual int32_t AtEnd() = 0;
  virtual void CloseFile() = 0;
};

}  // namespace host
