#pragma once
// The platform's own failures: one table of numbers and descriptions, in the style of the
// numbers the plug-in raises itself (1, 10, 13, 44, 123, 444).

#include <string>
#include <system_error>

#include "platform/Error.h"

namespace platform {

/// Numbers of the platform's own failures.
enum class Failure : int {
  InvalidArgument = 5,     ///< an argument the operation cannot use
  Overflow = 6,            ///< a number beyond the range of its type
  OutOfRange = 9,          ///< an index outside its bounds
  TypeMismatch = 13,       ///< text that does not convert to a number
  FileNotFound = 53,       ///< no file of that name
  DiskFull = 61,           ///< no space left on the device
  PermissionDenied = 70,   ///< the file or folder may not be read or written
  PathFileAccess = 75,     ///< a path that names something else than what is needed (a folder for a file)
  PathNotFound = 76,       ///< a folder on the path does not exist
  DeviceIo = 57,           ///< any other input/output failure
  CannotCreateObject = 429,  ///< no component registered under that identifier
  NoInterface = 430,       ///< the object does not offer the asked face
  ObjectNotRunning = 463,  ///< no running instance of the component
};

/// The number of a platform failure.
constexpr int number(Failure f) noexcept { return static_cast<int>(f); }

/// The fixed description of a platform failure ("File not found", "Overflow", ...).
const char* describe(Failure f) noexcept;

/// A platform failure with its own description, or with `detail` appended (": detail").
Error makeError(Failure f, const std::string& detail = {});

/// Maps an operating-system error (errno) met on `path` to the platform failure table.
Error fileError(const std::error_code& ec, const std::string& path);
Error fileError(int errnoValue, const std::string& path);

}  // namespace platform
