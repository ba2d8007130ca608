// velmora method new / method show, and velmora mass.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "apps/OutputFile.h"
#include "apps/ProtectedFiles.h"
#include "apps/StandardStream.h"
#include "chemistry/Elements.h"
#include "chemistry/TransformationFormula.h"
#include "HostSession.h"
#include "MethodContents.h"
#include "MethodViewer.h"
#include "host/sim/MethodFile.h"
#include "host/sim/StarterMethod.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "plot/SvgPainter.h"

namespace velmora {
namespace {

using host::sim::AcqMethod;

// A number written with a point whatever the locale.
bool readNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, value);
  return res.ec == std::errc() && res.ptr == end;
}

// "MIN,MAX" with a point as decimal separator.
bool readCeLimits(const std::string& text, float& lo, float& hi) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  double a = 0, b = 0;
  if (!readNumber(text.substr(0, comma), a) || !readNumber(text.substr(comma + 1), b)) return false;
  if (!std::isfinite(a) || !std::isfinite(b) || a > b || a < -1e6 || b > 1e6) return false;
  lo = static_cast<float>(a);
  hi = static_cast<float>(b);
  return true;
}

std::string fixed(double value, int decimals) { return fixedText(value, decimals); }

std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}


void printMethod(std::ostream& out, const std::string& path, const AcqMethod& method) {
  out << "Method: " << path << '\n';
  out << "Duration: " << fixed(method.duration, 3) << " min\n";
  out << "Instrument: " << method.instrument->model << " (CE " << fixed(method.instrument->ceMin, 1) << " to "
      << fixed(method.instrument->ceMax, 1) << ")\n";
  out << "Device methods:\n";
  for (std::size_t d = 0; d < method.devices.size(); ++d) {
    const auto& device = *method.devices[d];
    const char* kindName = host::sim::deviceKindName(device.kind);
    out << "  " << d << ": kind " << device.kind << " (" << (kindName ? kindName : "other") << ")";
    if (auto it = device.extra.find("name"); it != device.extra.end() && it->is_string())
      out << " \"" << it->get<std::string>() << "\"";
    // Only a method that states its polarity shows it: every older method reads as positive.
    if (const auto* ms = dynamic_cast<const host::sim::MsMethod*>(&device); ms && ms->polarity)
      out << ", " << (*ms->polarity == host::Polarity::Negative ? "negative" : "positive") << " polarity";
    out << '\n';
  }
  for (const auto& d : method.devices) {
    const auto* ms = dynamic_cast<const host::sim::MsMethod*>(d.get());
    if (!ms) continue;
    for (std::size_t p = 0; p < ms->periods.size(); ++p) {
      const auto& period = *ms->periods[p];
      out << "Period " << p << ": " << fixed(period.duration, 3) << " min, " << period.experiments.size()
          << " experiment(s)\n";
      for (std::size_t e = 0; e < period.experiments.size(); ++e) {
        const auto& ex = *period.experiments[e];
        const char* scanName = host::sim::scanTypeName(ex.scanType);
        out << "  Experiment " << e << ": " << (scanName ? scanName : "?") << " (scan type " << ex.scanType << "), "
            << ex.ranges.size() << " mass range(s)\n";
        if (ex.ranges.empty()) continue;
        out << "    " << padLeft("#", 5) << padLeft("Q1", 11) << padLeft("Middle", 11) << padLeft("Q3", 11)
            << padLeft("Dwell", 9) << padLeft("CE", 12) << '\n';
        for (std::size_t r = 0; r < ex.ranges.size(); ++r) {
          const auto& range = *ex.ranges[r];
          out << "    " << padLeft(std::to_string(r), 5) << padLeft(fixed(range.q1, 4), 11)
              << padLeft(fixed(range.middle, 4), 11) << padLeft(fixed(range.q3, 4), 11)
              << padLeft(fixed(range.dwellTime, 2), 9) << padLeft(ceText(range), 12) << '\n';
        }
      }
      const auto* ida = dynamic_cast<const host::sim::IdaPeriod*>(&period);
      if (!ida) continue;
      out << "  IDA criteria:";
      if (ida->ida->criteria.empty()) out << " none";
      for (const auto& [code, value] : ida->ida->criteria) out << ' ' << code << '=' << value.dump();
      out << '\n';
      const auto* list = dynamic_cast<const host::sim::IdaCriteriaWithList*>(ida->ida.get());
      if (!list) {
        out << "  Inclusion list: not offered\n";
        continue;
      }
      out << "  Inclusion list: " << list->entries.size() << " entr" << (list->entries.size() == 1 ? "y" : "ies") << '\n';
      if (list->entries.empty()) continue;
      out << "    " << padLeft("#", 5) << padLeft("Mass", 11) << "  Values\n";
      for (std::size_t i = 0; i < list->entries.size(); ++i) {
        const auto& entry = list->entries[i];
        out << "    " << padLeft(std::to_string(i), 5) << padLeft(fixed(entry.mass, 4), 11) << "  " << entry.a << ' '
            << entry.b << ' ' << entry.c << '\n';
      }
    }
  }
}

struct NewOptions {
  std::string file;
  std::string scan = "mrm";
  int periods = 1;
  double duration = 10.0;
  std::string ceLimits = "5,130";
  bool force = false;
};

struct ShowOptions {
  std::string file;
  bool json = false;
  std::string plot;  // SVG file to write the method's map to
};

/// Qt wants an argument vector that outlives its application object.
struct QtArguments {
  int argc = 1;
  char name[8] = "velmora";
  char* argv[2] = {name, nullptr};
};

struct MassOptions {
  std::vector<std::string> formulas;
  bool average = false;
};

void runNew(const NewOptions& o) {
  host::sim::StarterOptions starter;
  starter.scan = o.scan == "ida" ? host::sim::StarterScan::Ida
               : o.scan == "q1"  ? host::sim::StarterScan::Q1
                                 : host::sim::StarterScan::Mrm;
  starter.periods = o.periods;
  starter.duration = o.duration;
  readCeLimits(o.ceLimits, starter.ceMin, starter.ceMax);  // checked by the option's validator
  // Not even --force puts a method in the place of the data folder's own files.
  if (const auto kept = apps::ProtectedFiles(apps::dataFolderFiles()).find(o.file))
    throw CLI::ValidationError("FILE", o.file + " is " + kept->what + ", which the method would replace: name another file");
  // Only a regular file "already exists" to be replaced: anything else (a folder, a FIFO) is left
  // to the save, which refuses it saying what it is, with or without --force.
  std::error_code ec;
  if (!o.force && std::filesystem::is_regular_file(o.file, ec))
    throw platform::Error(host::sim::kErrFileExists, "File already exists: " + o.file + " (--force replaces it)");
  host::sim::createStarterMethod(o.file, starter);
  std::cout << "Wrote " << o.file << ": " << o.scan << ", " << o.periods << " period(s), " << o.duration << " min\n";
}

void runShow(const ShowOptions& o) {
  if (!o.plot.empty()) {
    auto files = apps::dataFolderFiles();
    files.push_back({o.file, "the method shown"});
    if (const auto kept = apps::ProtectedFiles(std::move(files)).find(o.plot))
      throw CLI::ValidationError("--plot", o.plot + " is " + kept->what + ", which the map would replace: name another file");
    // The method's text goes there too: the two in one stream would be no SVG, as for "-".
    if (apps::outputDestinationOf(o.plot) == apps::OutputDestination::StandardOutput)
      throw CLI::ValidationError("--plot", o.plot + " is standard output, which cannot be the map as well as the "
                                                    "method: name a file, a pipe or a device");
  }
  const auto method = host::sim::loadMethodFile(o.file);
  if (!o.plot.empty()) {
    const std::string name = std::filesystem::path(o.file).stem().string();
    const std::string svg = plot::transitionMapSvg(methodMapData(*method, name), plot::kFileWidth, plot::kFileHeight);
    // A pipe or a device takes the map straight, as orvalis-mrm's --output does.
    if (apps::outputDestinationOf(o.plot) == apps::OutputDestination::Stream)
      apps::writeToStream(o.plot, svg);
    else
      platform::replaceFileAtomically(o.plot, svg);
  }
  if (o.json)
    std::cout << host::sim::methodToJsonText(*method);
  else
    printMethod(std::cout, o.file, *method);
}

void runView(const std::string& file) {
  // Read before the display is needed: a file that cannot be read is told as such without one.
  std::shared_ptr<const AcqMethod> method = host::sim::loadMethodFile(file);
  static QtArguments args;
  HostSession session(args.argc, args.argv);
  auto* viewer = new MethodViewer(std::move(method), QString::fromStdString(file));
  viewer->show();
  session.app().exec();
}

void runMass(const MassOptions& o) {
  // Every formula that reads gets its mass, by the grammar of the transformation table ("2*O",
  // "CH2+O"); the others are named after them, with the calculator's reason.
  std::ostringstream out;
  std::vector<std::string> unread;
  for (const auto& formula : o.formulas) {
    // A multiplier the editor would round, or one with no formula, gives a mass nobody wrote.
    if (const std::string problem = chemistry::transformationFormulaProblem(formula); !problem.empty()) {
      unread.push_back("cannot read the formula \"" + formula + "\": " + problem);
      continue;
    }
    try {
      const double mass = chemistry::transformationMass(
          formula, o.average ? chemistry::MassKind::Average : chemistry::MassKind::Monoisotopic);
      if (mass == 0 && formula.find_first_not_of(" +") == std::string::npos) throw platform::Error(0, "it is empty");
      out << formula << '\t' << fixed(mass, 6) << '\n';
    } catch (const platform::Error& e) {
      // The reason names the part of a formula of several that the calculator refused.
      const bool whole = e.description() == "The formula " + formula + " is not a valid formula.";
      std::string why = whole ? "" : ": " + e.description();
      // The calculator answers 0 alone; an unknown symbol is the commonest reason, and a plain one.
      if (const auto symbol = chemistry::unknownElementSymbol(formula); !symbol.empty())
        why += " (\"" + std::string(symbol) + "\" names no element)";
      unread.push_back("cannot read the formula \"" + formula + "\"" + why);
    }
  }
  std::cout << out.str() << std::flush;
  if (unread.empty()) return;
  std::string message;
  for (const auto& line : unread) message += (message.empty() ? "" : "\n") + line;
  throw platform::Error(platform::number(platform::Failure::InvalidArgument), message);
}

}  // namespace

void addMethodCommands(CLI::App& app) {
  auto* method = app.add_subcommand("method", "Acquisition method files (.dam): make a starter, show one");
  method->require_subcommand(1);

  auto newOpts = std::make_shared<NewOptions>();
  auto* make = method->add_subcommand("new", "Write a starter acquisition method");
  // A method is a file the host opens by its path; `method show --json` prints one.
  make->add_option("FILE", newOpts->file, "The method file to write")
      ->required()
      ->check(apps::notStandardStream("standard output", "a method file"));
  make->add_option("--scan", newOpts->scan, "mrm: one MRM experiment with one mass range; ida: an IDA period with "
                                            "criteria and an empty inclusion list; q1: a Q1 full scan")
      ->check(CLI::IsMember({"mrm", "ida", "q1"}))
      ->capture_default_str();
  make->add_option("--periods", newOpts->periods, "Number of periods")
      ->check(CLI::Range(1, static_cast<int>(host::sim::kMaxPeriods)))
      ->capture_default_str();
  // Checked here rather than by CLI::PositiveNumber, whose message prints the largest double in
  // full, 309 digits.
  make->add_option("--duration", newOpts->duration, "Total run time in minutes, shared evenly by the periods")
      ->check(CLI::Validator(
          [](std::string& text) {
            double minutes = 0;
            return readNumber(text, minutes) && std::isfinite(minutes) && minutes > 0
                       ? std::string()
                       : "the run time must be a number of minutes above 0: " + text;
          },
          "MINUTES > 0"))
      ->capture_default_str();
  make->add_option("--ce-limits", newOpts->ceLimits, "The instrument's collision-energy limits, MIN,MAX")
      ->check(CLI::Validator(
          [](std::string& text) {
            float lo = 0, hi = 0;
            return readCeLimits(text, lo, hi) ? std::string() : "expected MIN,MAX with MIN not above MAX: " + text;
          },
          "MIN,MAX"))
      ->capture_default_str();
  make->add_flag("--force", newOpts->force, "Replace an existing file");
  make->callback([newOpts] { runNew(*newOpts); });

  auto showOpts = std::make_shared<ShowOptions>();
  auto* show = method->add_subcommand("show", "Show a method's periods, experiments, mass ranges and IDA criteria");
  const auto methodFile = apps::notStandardStream("standard input", "a method file");
  show->add_option("FILE", showOpts->file, "The method file")->required()->check(methodFile);
  show->add_flag("--json", showOpts->json, "Print the method's JSON document as the host saves it");
  show->add_option("--plot", showOpts->plot, "Also write the Q1/Q3 map of its MRM transitions and inclusion masses "
                                           "to this SVG file")
      ->type_name("OUT.svg")
      ->check(apps::notStandardStream("standard output", "the map as well as the method"))
      ->check(apps::notEmptyName("a file to write"));
  show->callback([showOpts] { runShow(*showOpts); });

  auto viewFile = std::make_shared<std::string>();
  auto* view = method->add_subcommand("view", "Open a method in the host's method viewer window");
  view->add_option("FILE", *viewFile, "The method file")->required()->check(methodFile);
  view->callback([viewFile] { runView(*viewFile); });

  auto massOpts = std::make_shared<MassOptions>();
  auto* mass = app.add_subcommand("mass", "Monoisotopic (or average) masses of chemical formulas");
  mass->add_option("FORMULA", massOpts->formulas, "Formulas as in the transformation table (C6H8O6, 2*O, CH2+O, O2-H2): parts joined by + "
                                                     "or -, each optionally n*formula, n a whole number")->required();
  mass->add_flag("--average", massOpts->average, "Average masses (standard atomic weights)");
  mass->callback([massOpts] { runMass(*massOpts); });
}

}  // namespace velmora
