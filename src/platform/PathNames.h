#pragma once
// The folder and name parts of a path as the saves and the commit record use them, and the
// refusal of a name that the system would read cut short. Internal to the platform layer.

#include <string>

namespace platform::detail {

/// `name` inside `folder` (as folderOf gives it: no "/" at its end but for the root).
std::string joined(const std::string& folder, const std::string& name);

/// The folder part of a path without its last "/" ("." when there is none, "/" for the root).
std::string folderOf(const std::string& path);

/// The last name of a path.
std::string nameOf(const std::string& path);

/// A name holding a zero byte would reach the system cut short at it and name another file
/// (a read, append, delete or replace of that one). @throw Error "Path/File access error".
void requireWholeName(const std::string& path);

}  // namespace platform::detail
