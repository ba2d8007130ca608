#pragma once
// The failure numbers in one table: the platform's own, with their descriptions, and those the
// plug-in raises and tests itself (1, 5, 10, 44, 123, 444, 450), whose descriptions are the raiser's.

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

/// Numbers of the failures the plug-in raises and tests itself, as the script numbers them; one
/// number serves several failures where the script gives it so (1).
enum class ScriptFailure : int {
  Registry = 1,               ///< a registry key that cannot be opened, a value that cannot be set
  CollisionEnergyLimits = 1,  ///< a collision energy beyond the starter method's limits
  NoMoreLines = 1,            ///< the text reader is past the last line of its file
  LaunchCheck = 5,            ///< a launch check refused the preferences (the description says why)
  InvalidFormula = 10,        ///< the formula calculator cannot read a formula
  EmptyFile = 44,             ///< the text file holds nothing
  IncompleteTable = 123,      ///< a cell the transformation table needs is empty at saving
  NotMrm = 444,               ///< the starter method's first experiment is not an MRM experiment
  WrongArgumentCount = 450,   ///< a script operation called with the wrong number of arguments
};

/// The number of a failure of the plug-in's own.
constexpr int number(ScriptFailure f) noexcept { return static_cast<int>(f); }

/// The fixed description of a platform failure ("File not found", "Overflow", ...).
const char* describe(Failure f) noexcept;

/// A platform failure with its own description, or with `detail` appended (": detail").
Error makeError(Failure f, const std::string& detail = {});

/// Maps an operating-system error (errno) met on `path` to the platform failure table.
Error fileError(const std::error_code& ec, const std::string& path);
Error fileError(int errnoValue, const std::string& path);

}  // namespace platform
