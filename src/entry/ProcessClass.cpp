#include "entry/ProcessClass.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <memory>

#include "common/CommonFuct.h"
#include "common/PrefsClosedFlag.h"
#include "dialogs/ShowScriptPreferences.h"
#include "entry/MAPIModule.h"
#include "entry/ScriptDescription.h"
#include "platform/ErrorTable.h"
#include "platform/Toolkit.h"
#include "ui/QtToolkit.h"

namespace orvalis {

namespace {

using platform::ScriptFailure;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void expectArgumentCount(const std::string& name, const std::vector<platform::Variant>& args, std::size_t count) {
  if (args.size() != count)
    throw platform::Error(platform::number(ScriptFailure::WrongArgumentCount),
                          "Wrong number of arguments or invalid property assignment: " + name);
}

/// The text argument of a by-reference call; a copy, since the operation must not change it.
std::string textArgument(const platform::Variant& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) return *text;
  throw platform::makeError(platform::Failure::TypeMismatch);
}

/// The 16-bit index argument; a 32-bit integer passes when it fits.
int16_t indexArgument(const platform::Variant& arg) {
  if (const auto* small = std::get_if<int16_t>(&arg)) return *small;
  if (const auto* wide = std::get_if<int32_t>(&arg)) {
    if (*wide < std::numeric_limits<int16_t>::min() || *wide > std::numeric_limits<int16_t>::max())
      throw platform::makeError(platform::Failure::Overflow);
    return static_cast<int16_t>(*wide);
  }
  throw platform::makeError(platform::Failure::TypeMismatch);
}

/// Shows a fresh description window modally: each show loads it anew.
void showDescriptionWindow() {
  ScriptDescription window(ui::modalOwner());
  window.exec();
}

}  // namespace

std::atomic<int> ProcessClass::s_liveObjects{0};

ProcessClass::ProcessClass() { ++s_liveObjects; }

ProcessClass::~ProcessClass() { --s_liveObjects; }

void ProcessClass::ProcessActive() {
  // The host never sees a failure from here: the one error box tells the user.
  try {
    g_prefsClosed = false;
    if (MAPIModule::IsKeyDown(platform::VK_SHIFT)) {
      showDescriptionWindow();
      // The preferences dialog's Close button, pressed meanwhile, ends the start-up.
      if (g_prefsClosed) return;
    } else if (MAPIModule::IsKeyDown(platform::VK_INSERT)) {
      return;
    }
    ShowScriptPreferences(ui::modalOwner());
  } catch (const platform::Error& e) {
    CommonFuct::ShowErrorMessage(kProcessActiveErrorPrefix + e.description());
  } catch (const std::exception& e) {
    CommonFuct::ShowErrorMessage(kProcessActiveErrorPrefix + std::string(e.what()));
  } catch (...) {
    CommonFuct::ShowErrorMessage(kProcessActiveErrorPrefix + std::string("Unknown failure"));
  }
}

void ProcessClass::ShowDesc() { showDescriptionWindow(); }

// The host never asks for the preferences at the start of a batch, so nothing is shown.
void ProcessClass::BatchStart() {}

void ProcessClass::BatchEnd() {}

void ProcessClass::SampleStart(std::string&, int16_t&) {}

void ProcessClass::ShowPrefs() { ShowScriptPreferences(ui::modalOwner()); }

void ProcessClass::SampleEnd(std::string&, int16_t&) {}

void ProcessClass::Invoke(const std::string& name, std::vector<platform::Variant>& args) {
  const std::string key = lowerCase(name);
  if (key == "processactive") {
    expectArgumentCount(name, args, 0);
    ProcessActive();
  } else if (key == "showdesc") {
    expectArgumentCount(name, args, 0);
    ShowDesc();
  } else if (key == "batchstart") {
    expectArgumentCount(name, args, 0);
    BatchStart();
  } else if (key == "batchend") {
    expectArgumentCount(name, args, 0);
    BatchEnd();
  } else if (key == "showprefs") {
    expectArgumentCount(name, args, 0);
    ShowPrefs();
  } else if (key == "samplestart" || key == "sampleend") {
    expectArgumentCount(name, args, 2);
    std::string fileName = textArgument(args[0]);
    int16_t sampleIndex = indexArgument(args[1]);
    if (key == "samplestart") SampleStart(fileName, sampleIndex);
    else SampleEnd(fileName, sampleIndex);
  } else {
    throw platform::Error(kUnknownMember, "Object doesn't support this property or method: " + name);
  }
}

platform::com::ObjectPtr ProcessClassFactory::CreateInstance() { return std::make_shared<ProcessClass>(); }

}  // namespace orvalis
