#include "export/TransitionFormat.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

#include "export/OpenMsTsv.h"
#include "export/SkylineList.h"
#include "export/TraMLWriter.h"
#include "export/TransitionMapSvg.h"
#include "export/TransitionTable.h"

namespace orvalis {
namespace {

struct FormatEntry {
  TransitionFormat format;
  const char* name;       ///< as the user names it
  const char* extension;  ///< of a file in it, lower case; nullptr when none is its own
  void (*write)(const TransitionRows&, std::ostream&);
};

// The picture is laid out over the whole list, so it is drawn from the list held whole.
void writeSvg(const TransitionRows& rows, std::ostream& out) { out << TransitionsAsSvg(rows.list()); }

constexpr FormatEntry kFormats[] = {
    {TransitionFormat::Tsv, "tsv", ".tsv", WriteTransitionsTsv},
    {TransitionFormat::Skyline, "skyline", ".csv", WriteTransitionsSkyline},
    {TransitionFormat::OpenMs, "openms", nullptr, WriteTransitionsOpenMs},
    {TransitionFormat::TraML, "traml", ".traml", WriteTransitionsTraML},
    {TransitionFormat::Svg, "svg", ".svg", writeSvg},
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<std::string> TransitionFormatNames() {
  std::vector<std::string> names;
  for (const auto& f : kFormats) names.emplace_back(f.name);
  return names;
}

std::optional<TransitionFormat> TransitionFormatNamed(const std::string& name) {
  for (const auto& f : kFormats)
    if (name == f.name) return f.format;
  return std::nullopt;
}

std::optional<TransitionFormat> TransitionFormatOfFile(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string file = lower(slash == std::string::npos ? path : path.substr(slash + 1));
  const auto dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string extension = file.substr(dot);
  for (const auto& f : kFormats)
    if (f.extension && extension == f.extension) return f.format;
  return std::nullopt;
}

void WriteTransitions(const TransitionRows& rows, TransitionFormat format, std::ostream& out) {
  for (const auto& f : kFormats)
    if (f.format == format) f.write(rows, out);
}

std::string WriteTransitions(const TransitionList& list, TransitionFormat format) {
  std::ostringstream out;
  WriteTransitions(TransitionRows(list), format, out);
  return std::move(out).str();
}

}  // namespace orvalis
