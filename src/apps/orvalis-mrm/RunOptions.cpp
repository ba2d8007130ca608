#include "RunOptions.h"

#include <algorithm>
#include <cctype>

#include "OptionValues.h"
#include "apps/StandardStream.h"
#include "platform/LocaleNumbers.h"

namespace orvalis_mrm {

std::string shown(double v) { return platform::formatGeneral(v, platform::currentLocale()); }

void addRunOptions(CLI::App* cmd, RunOptions& o) {
  cmd->add_option("--parent", o.parent, "parent m/z (in your locale's number format), above 0 and at most " + shown(kMaxMz))->type_name("MZ");
  cmd->add_option("--fragment", o.fragments, "fragment as MZ:CE, MZ above 0 and at most " + shown(kMaxMz) + " (MZ alone with --ce-predict); given once or more, replaces all five slots in order")
      ->type_name("MZ:CE");
  addSpectrumOptions(cmd, o.spectra);
  cmd->add_option("--starter", o.starter, "starter method file (.dam); without --mrm/--ida its first experiment sets the mode")
      ->type_name("FILE")
      ->check(apps::notStandardStream("standard input", "the starter method, beside which the new methods go"));
  cmd->add_option("--name", o.name, "name of the new method(s), without folder; a trailing .dam is left off")
      ->type_name("NAME");
  cmd->add_option("--dwell", o.dwell, "MRM dwell time in ms, above 0 and at most " + std::to_string(static_cast<int>(kMaxDwellMs)))->type_name("MS");
  cmd->add_option("--max", o.max, "maximum MRM transitions per method (1 to 300)")->type_name("N");
  auto* mrm = cmd->add_flag("--mrm", o.mrm, "build MRM methods");
  auto* ida = cmd->add_flag("--ida", o.ida, "build one IDA method (parent and metabolites in the inclusion list)");
  mrm->excludes(ida);
  auto* orv = cmd->add_flag("--orvalis", o.orvalis, "use Orvalis' current transformation settings");
  auto* internal = cmd->add_flag("--internal", o.internal, "use the internal transformation table");
  orv->excludes(internal);
  cmd->add_option("--common-fragments", o.commonFragments, "include common fragments")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  cmd->add_option("--common-nl", o.commonNL, "include common neutral losses")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  addChemistryOptions(cmd, o.chemistry);
  addStructureOptions(cmd, o.structure);
  cmd->add_flag("--all-shifted", o.allShifted,
                "with a structure: keep the common neutral loss (shifted product) also for conjugates at a carboxylic acid");
}

std::string withoutMethodExtension(std::string name) {
  const std::size_t n = kMethodExtension.size();
  if (name.size() >= n && std::equal(kMethodExtension.begin(), kMethodExtension.end(), name.end() - n,
                                     [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
    name.resize(name.size() - n);
  return name;
}

}  // namespace orvalis_mrm
