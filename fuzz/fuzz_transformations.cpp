// Bytes as a transformations file: read into the editor's table, saved, read and saved again.
// What a save writes must read back to the same table and save to the same bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "host/sim/Components.h"
#include "platform/Error.h"
#include "platform/FileIO.h"
#include "platform/Toolkit.h"
#include "transformations/TRansFrm.h"

namespace {

class SilentToolkit : public platform::Toolkit {
 public:
  void showMessage(const std::string&, const std::string&) override {}
  void showPlainMessage(const std::string&) override {}
  std::string openFileDialog(const platform::FileDialogRequest&) override { return {}; }
  void processPendingMessages() override {}
  short keyState(int) override { return 0; }
};

const std::string& scratchFile() {
  static const std::string path = "/tmp/fuzz_transformations_" + std::to_string(::getpid()) + ".txt";
  return path;
}

bool sameTable(const orvalis::Grid& a, const orvalis::Grid& b) {
  if (a.rows() != b.rows()) return false;
  for (int r = 0; r < a.rows(); ++r)
    for (int c = 0; c < orvalis::kColumnCount; ++c)
      if (a.text(r, c) != b.text(r, c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    host::sim::registerComponents();
    platform::setToolkit(std::make_shared<SilentToolkit>());
    return true;
  }();
  (void)ready;

  const std::string& path = scratchFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  orvalis::TRansFrm first;
  first.LoadFile(path);
  try {
    first.SaveToFile();
  } catch (const platform::Error& e) {
    if (e.number() != 123) std::abort();  // only an incomplete table may refuse the save
    return 0;
  }
  const std::string saved = platform::readWholeFile(path);

  orvalis::TRansFrm second;
  second.LoadFile(path);
  if (!sameTable(first.grid(), second.grid())) std::abort();
  second.SaveToFile();
  if (platform::readWholeFile(path) != saved) std::abort();
  return 0;
}
