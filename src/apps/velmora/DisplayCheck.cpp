#include "DisplayCheck.h"

#include <cstdlib>
#include <string>

#ifdef ORV_HAVE_X11
#include <X11/Xlib.h>
#endif

#include "platform/ErrorTable.h"

namespace velmora {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The first platform Qt will try: QT_QPA_PLATFORM's first entry without its arguments
// ("offscreen:size=..." or "wayland;xcb"), empty when the default applies.
std::string requestedPlatform() {
  const std::string value = environment("QT_QPA_PLATFORM");
  return value.substr(0, value.find_first_of(";:"));
}

// What works without the display, said after what to do about it.
constexpr const char* kWithoutWindows =
    "QT_QPA_PLATFORM=offscreen runs a script without showing its windows, and method new, method show, "
    "mass, registry, init, scripts, register and unregister need no display.";

[[noreturn]] void failDisplay(const std::string& what, const std::string& whatToDo) {
  throw platform::Error(platform::number(platform::Failure::DeviceIo),
                        what + "\n" + whatToDo + "\n" + kWithoutWindows);
}

}  // namespace

DisplayCheck::DisplayCheck() {
  const std::string platform = requestedPlatform();
  // Other platforms (offscreen, wayland, ...) are Qt's to open.
  if (!platform.empty() && platform != "xcb") return;
  // A Wayland session without a platform named: Qt tries Wayland first, then X.
  if (platform.empty() && !environment("WAYLAND_DISPLAY").empty() && environment("XDG_SESSION_TYPE") == "wayland")
    return;
  const std::string display = environment("DISPLAY");
  if (display.empty())
    failDisplay("no display to show the windows on: DISPLAY is not set.",
                "Start velmora in a desktop session, or set DISPLAY to a display that is open; without one, "
                "scripts/run in the source clone runs the example through orvalis-mrm instead.");
#ifdef ORV_HAVE_X11
  m_display = XOpenDisplay(display.c_str());
  if (m_display == nullptr)
    failDisplay("cannot open the display \"" + display + "\" (DISPLAY): no X server answers there.",
                "Set DISPLAY to a display that is open; with DISPLAY unset, scripts/run in the source clone runs the "
                "example through orvalis-mrm instead.");
#endif
}

DisplayCheck::~DisplayCheck() {
#ifdef ORV_HAVE_X11
  if (m_display != nullptr) XCloseDisplay(static_cast<Display*>(m_display));
#endif
}

}  // namespace velmora
