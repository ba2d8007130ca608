#include "platform/ErrorTable.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

const char* describe(Failure f) noexcept {
  switch (f) {
    case Failure::InvalidArgument: return "Invalid procedure call or argument";
    case Failure::Overflow: return "Overflow";
    case Failure::OutOfRange: return "Subscript out of range";
    case Failure::TypeMismatch: return "Type mismatch";
    case Failure::FileNotFound: return "File not found";
    case Failure::DiskFull: return "Disk full";
    case Failure::PermissionDenied: return "Permission denied";
    case Failure::PathFileAccess: return "Path/File access error";
    case Failure::PathNotFound: return "Path not found";
    case Failure::DeviceIo: return "Device I/O error";
    case Failure::CannotCreateObject: return "Component can't create object";
    case Failure::NoInterface: return "Object does not support the expected interface";
    case Failure::ObjectNotRunning: return "Component is not running";
  }
  return "Unknown failure";
}

Error makeError(Failure f, const std::string& detail) {
  std::string text = describe(f);
  if (!detail.empty()) text += ": " + detail;
  return Error(number(f), text);
}

namespace {

/// True when the folder that would hold `path` exists ("" and bare names: the working folder).
bool parentFolderExists(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The first part of `path` (a folder it names, or itself) that is there but no folder, if any.
std::string firstNonFolder(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    struct stat st {};
    if (::stat(part.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return part;
    if (slash == std::string::npos) return {};
  }
}

}  // namespace

Error fileError(int e, const std::string& path) {
  switch (e) {
    case ENOENT:
      if (!parentFolderExists(path)) return makeError(Failure::PathNotFound, path);
      return makeError(Failure::FileNotFound, path);
    // A file where a folder of the path should be: which one is said, as no folder is missing.
    case ENOTDIR: {
      const std::string part = firstNonFolder(path);
      if (part.empty()) return makeError(Failure::PathNotFound, path);
      return makeError(Failure::PathNotFound, path + " (" + (part == path ? std::string("it") : part) +
                                                  " is a file, not a folder)");
    }
    case EACCES:
    case EPERM: return makeError(Failure::PermissionDenied, path);
    // Still a refusal to write, but no change of permissions would help: the reason is said.
    case EROFS: return makeError(Failure::PermissionDenied, path + " (" + std::generic_category().message(e) + ")");
    case ENOSPC:
    case EDQUOT: return makeError(Failure::DiskFull, path);
    // Worded as the refusal of a FIFO or device is (ReplaceSteps' notRegular).
    case EISDIR: return makeError(Failure::PathFileAccess, path + " is a folder, not a regular file");
    case ENAMETOOLONG:
    case ELOOP: return makeError(Failure::PathFileAccess, path + " (" + std::generic_category().message(e) + ")");
    default: return makeError(Failure::DeviceIo, path + " (" + std::generic_category().message(e) + ")");
  }
}

Error fileError(const std::error_code& ec, const std::string& path) { return fileError(ec.value(), path); }

}  // namespace platform
