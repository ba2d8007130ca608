// x-window-titles [--ready FILE] [--until TITLE]: prints the title that the X server holds for
// each top-level window as it is mapped (its _NET_WM_NAME, which window managers show), one line
// per new window or new title, until it is stopped or has printed TITLE. FILE is made once it
// watches, so that a caller starts its windows after that instead of after a guessed delay. Windows without a title are not listed. The Xvfb tests run it beside velmora to see the titles a user sees.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr long kMaxTitleWords = 4096;

// A window can go between listing it and asking for its property; that is no failure here.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

/// The window's _NET_WM_NAME as UTF-8; empty when it has none.
std::string netWmName(Display* display, Window window, Atom name, Atom utf8) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, kMaxTitleWords, False, utf8, &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr) {
    if (type == utf8 && format == 8) title.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  return title;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ready, until;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--ready") {
      ready = argv[i + 1];
    } else if (option == "--until") {
      until = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: x-window-titles [--ready FILE] [--until TITLE]\n");
      return 2;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x-window-titles: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignoreErrors);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  std::map<Window, std::string> seen;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
          continue;
        const std::string title = netWmName(display, children[i], name, utf8);
        // A window may be mapped a moment before its title is set (seen under load): it is looked
        // at again at the next poll. One that never gets a title is missing from the list.
        if (title.empty()) continue;
        auto it = seen.find(children[i]);
        if (it != seen.end() && it->second == title) continue;
        seen[children[i]] = title;
        std::printf("%s\n", title.c_str());
        std::fflush(stdout);
        if (title == until) return 0;
      }
      if (children != nullptr) XFree(children);
    }
    if (!ready.empty()) {
      std::FILE* made = std::fopen(ready.c_str(), "w");
      if (made == nullptr) return 1;
      std::fclose(made);
      ready.clear();
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}
