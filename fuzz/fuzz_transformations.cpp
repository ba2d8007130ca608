// Bytes as a transformations file: read into the editor's table, saved, read and saved again.
// What a save writes must read back to the same table and save to the same bytes. The run's
// reader (the host's delimited text reader) must see the same rows with the same use flags as the
// editor, whatever the line ends: a table the editor shows is the table a run uses.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "host/sim/Components.h"
#include "host/sim/TextReader.h"
#include "ScratchFolder.h"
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
  static const std::string path = fuzz::scratchFolder("transformations") + "/table.txt";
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
  if (first.loadFailed()) std::abort();  // a regular file of these bytes is always readable
  if (size > 0) {
    host::sim::TextReader run;
    run.OpenFile(path);
    std::size_t lines = 0;
    for (; run.AtEnd() == 0; ++lines) {
      const platform::Fields fields = run.ReadLine();
      if (lines == 0) continue;  // the title line
      if (static_cast<int>(lines) >= first.grid().rows()) std::abort();
      const bool used = fields.get(2) == "1";
      if (used != (first.grid().text(static_cast<int>(lines), orvalis::col(orvalis::Column::Use)) == "1")) std::abort();
    }
    if (lines > 0 && static_cast<int>(lines) != first.grid().rows()) std::abort();
  }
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
