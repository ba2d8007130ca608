#pragma once
// Calls one operation of a registered script, as the host does when the user starts it.

#include <string>

namespace velmora {

/// A new instance of the script, called by name (its dispatch face). @throw Error
void callScript(const std::string& progId, const std::string& operation);

}  // namespace velmora
