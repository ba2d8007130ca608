#include "RunNotes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RunOptions.h"
#include "apps/RunCommandLine.h"
#include "common/MDialogUtils.h"

namespace orvalis_mrm {
namespace {

/// How many of the methods an earlier run left beside a run's own are named one by one.
constexpr std::size_t kNamedLeftovers = 3;

}  // namespace

void noteStructureFormula(const structure::ParentFormula& formula) {
  if (formula.formula.empty()) {
    apps::printMessage("orvalis-mrm", "note: the structure gives no parent formula (" + formula.reason +
                                          "): the m/z come from the parent m/z and the table's offsets, as without "
                                          "a structure (--parent-formula gives one)");
    return;
  }
  if (formula.leftOut.empty()) return;
  std::string others;
  for (const auto& f : formula.leftOut) others += (others.empty() ? "" : ", ") + f;
  apps::printMessage("orvalis-mrm", "note: the parent formula is " + formula.formula +
                                        ", the structure's largest part as a neutral molecule; left out: " + others);
}

void warnFragmentsAboveParent(const orvalis::LaunchInput& in, const orvalis::GenerationOptions& options,
                              const platform::NumberLocale& locale) {
  if (!in.mrmMode) return;
  constexpr auto kTyped = platform::NumberForm::Typed;
  if (!platform::isNumber(in.parentMass, locale, kTyped)) return;
  // Ions are compared by their masses: m/z times the charge each carries.
  const int precursorCharge = std::abs(options.charge), productCharge = std::abs(options.productCharge);
  const double parent = platform::localeNumber(in.parentMass, locale, kTyped) * precursorCharge;
  for (std::size_t slot = 0; slot < in.fragmentMass.size(); ++slot) {
    const std::string& text = in.fragmentMass[slot];
    if (!platform::isNumber(text, locale, kTyped) ||
        !(platform::localeNumber(text, locale, kTyped) * productCharge > parent))
      continue;
    const std::string where =
        precursorCharge == productCharge
            ? " at the same charge"
            : ", whose ion of charge " + std::to_string(precursorCharge) + " is lighter than the fragment's of charge " +
                  std::to_string(productCharge);
    apps::printMessage("orvalis-mrm", "warning: fragment " + std::to_string(slot + 1) + " (m/z " + text +
                                          ") lies above the parent m/z " + in.parentMass + where +
                                          ", where no fragment of the parent can lie");
  }
}

void noteCoincidentRows(const orvalis::TransformationOffsets& offsets) {
  const auto& left = offsets.coincident;
  if (left.empty()) return;
  const auto& rows = offsets.rows;
  std::unordered_map<std::string, std::size_t> kept;
  for (std::size_t k = 0; k < rows.size(); ++k) kept.try_emplace(platform::formatFixed(rows[k].offset, 1), k);
  const auto rowText = [](int32_t row, const std::string& name, double offset) {
    return "row " + std::to_string(row) + (name.empty() ? std::string() : " \"" + name + "\"") + " (" +
           platform::formatFixed(offset, 3) + ")";
  };
  for (const auto& r : left) {
    const auto it = kept.find(platform::formatFixed(r.offset, 1));
    if (it == kept.end()) continue;
    const std::size_t k = it->second;
    apps::printMessage("orvalis-mrm", "note: " + rowText(r.row, r.name, r.offset) + " is left out: at one decimal its "
                                          "offset is that of " + rowText(rows[k].row, rows[k].name, rows[k].offset) +
                                          ", whose transitions the run keeps");
  }
}

void noteImpossibleTransitions(const orvalis::PlannedTransitions& planned) {
  std::vector<int32_t> order;
  std::unordered_map<int32_t, std::vector<const orvalis::ImpossibleTransition*>> byMolecule;
  for (const auto& t : planned.impossible) {
    auto& list = byMolecule[t.origin.offsetIndex];
    if (list.empty()) order.push_back(t.origin.offsetIndex);
    list.push_back(&t);
  }
  for (const int32_t k : order) {
    const auto& list = byMolecule[k];
    std::string text;
    for (const auto* t : list) {
      const auto source = t->origin.source;
      const std::string what = source == orvalis::TransitionSource::ConjugateLoss
                                   ? "its conjugate loss"
                                   : "fragment " + std::to_string(t->origin.fragmentSlot + 1) +
                                         (source == orvalis::TransitionSource::CommonNeutralLoss ? " shifted" : " unchanged");
      text += (text.empty() ? "" : "; ") + what + " " + shown(t->Q1) + " -> " + shown(t->Q3) + ", " + t->why;
    }
    const std::size_t n = list.size();
    apps::printMessage("orvalis-mrm", "note: " + planned.moleculeName(k) + " loses " + std::to_string(n) +
                                          (n == 1 ? " transition" : " transitions") + " that cannot exist: " + text);
  }
}

void noteLeftovers(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs) {
  const std::size_t written = run.WrittenMethods().size();
  std::string folder = MDialogUtils::GetPathDirectory(prefs.StarterMethod());
  if (folder.empty()) folder = ".";
  // The run's own pattern only: the name, a blank, a number as the run writes it, the extension.
  const std::string head = prefs.NewMethod() + " ";
  std::vector<std::pair<unsigned long long, std::string>> left;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() <= head.size() + kMethodExtension.size() || !file.starts_with(head) ||
        !file.ends_with(kMethodExtension))
      continue;
    // Digits only, without a leading 0: "Run 03.dam" is no name the run gives.
    const std::string_view digits =
        std::string_view(file).substr(head.size(), file.size() - head.size() - kMethodExtension.size());
    unsigned long long number = 0;
    const auto [stop, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.front() == '0' || failed != std::errc() || stop != digits.data() + digits.size()) continue;
    std::error_code kind;
    if (number > written && it->is_regular_file(kind)) left.emplace_back(number, file);
  }
  if (left.empty()) return;
  std::sort(left.begin(), left.end());
  // The starter itself ("X 2.dam" as the starter of a run named X) is no older method of the run.
  std::error_code same;
  std::erase_if(left, [&](const auto& file) {
    return !prefs.StarterMethod().empty() && std::filesystem::equivalent(std::filesystem::path(folder) / file.second, prefs.StarterMethod(), same);
  });
  if (left.empty()) return;
  std::string names;
  for (std::size_t i = 0; i < left.size() && i < kNamedLeftovers; ++i) names += (i ? ", " : "") + left[i].second;
  if (left.size() > kNamedLeftovers) names += " and " + std::to_string(left.size() - kNamedLeftovers) + " more";
  const bool one = left.size() == 1;
  const std::string older = one ? " older method of the name \"" : " older methods of the name \"";
  const std::string stays = one ? "\" was not written by this run and stays as it was: "
                                : "\" were not written by this run and stay as they were: ";
  apps::printMessage("orvalis-mrm", "note: " + std::to_string(left.size()) + older + prefs.NewMethod() + stays + names);
}

}  // namespace orvalis_mrm
