#include "ChemistryOptions.h"

#include <cmath>
#include <cstdlib>

#include "OptionValues.h"
#include "TransitionsOutput.h"
#include "apps/RunCommandLine.h"
#include "chemistry/Adduct.h"
#include "chemistry/CollisionEnergyEquation.h"
#include "chemistry/MoleculeFormula.h"
#include "platform/Error.h"

namespace orvalis_mrm {
namespace {

/// How far a given parent m/z may lie from the one its formula and adduct give.
constexpr double kParentAgreement = 0.01;
/// Decimals of a computed m/z in a message.
constexpr int kShownMzDecimals = 4;

std::string commonAdducts() {
  std::string list;
  for (const char* a : chemistry::kCommonAdducts) list += (list.empty() ? "" : ", ") + std::string(a);
  return list;
}

CLI::Validator readsAs(const char* rule, bool (*reads)(const std::string&)) {
  return CLI::Validator(
      [rule, reads](std::string& value) { return reads(value) ? std::string() : rule + (", not " + shownValue(value)); },
      "");
}

CLI::Validator nonZeroCharge() {
  return CLI::Validator(
      [](std::string& value) {
        const auto z = wholeNumber(value);
        if (!z || *z == 0 || std::abs(*z) > chemistry::kMaxCharge)
          return "a charge is a whole number from -" + std::to_string(chemistry::kMaxCharge) + " to " +
                 std::to_string(chemistry::kMaxCharge) + " other than 0, not " + shownValue(value);
        return std::string();
      },
      "");
}

std::string shownMz(double mz, const platform::NumberLocale& locale) {
  const double scale = std::pow(10.0, kShownMzDecimals);
  return platform::formatGeneral(std::round(mz * scale) / scale, locale);
}

}  // namespace

void addChemistryOptions(CLI::App* cmd, ChemistryOptions& o) {
  cmd->add_option("--parent-formula", o.parentFormula,
                                  "the parent's molecular formula (neutral, e.g. C14H11Cl2NO2): gives the parent m/z "
                                  "when --parent is not given, each metabolite its exact m/z from its own formula (not the "
                                  "table's rounded offset), and every molecule's formula and adduct to the exports")
                      ->type_name("FORMULA")
                      ->check(readsAs("a formula is element symbols with counts (C14H11Cl2NO2)", [](const std::string& v) {
                        return chemistry::MoleculeFormula::parse(v).has_value();
                      }));
  cmd->add_option("--adduct", o.adduct,
                  "the precursors' adduct, with --parent-formula or a structure (default [M+H]+, or the (de)protonated ion of "
                  "--charge): " + commonAdducts() + " or any other in that notation whose charge is its ions' ([M]+ and "
                  "[M]-: the radical ions)")
      ->type_name("ADDUCT")
      ->check(CLI::Validator([](std::string& value) { return chemistry::Adduct::problem(value); }, ""));
  cmd->add_option("--charge", o.charge,
                  "precursor charge (default 1, or the adduct's; negative for negative mode, which the new methods "
                  "then acquire): a metabolite lies offset / |Z| from the parent")
      ->type_name("Z")
      ->check(nonZeroCharge());
  cmd->add_option("--product-charge", o.productCharge,
                  "fragment charge (default 1 with the sign of --charge): a shifted fragment lies offset / |Z| from "
                  "the parent's")
      ->type_name("Z")
      ->check(nonZeroCharge());
  cmd->add_option("--conjugate-loss", o.conjugateLoss,
                  "MRM: also the conjugate's own loss for every used row whose formula holds a conjugate "
                  "(glucuronide, sulfate, glucoside, glutathione, N-acetylcysteine, glycine, taurine): metabolite -> "
                  "its aglycone (the parent, or the intermediate of a two-step row) or -> the precursor less the "
                  "neutral it loses, with the first fragment's CE (default off)")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  auto* predict = cmd->add_option("--ce-predict", o.cePredict,
                                  "CE = SLOPE x precursor m/z + INTERCEPT (point decimals), rounded to 0.1, for "
                                  "fragments given without a CE (--fragment MZ)")
                      ->type_name("SLOPE,INTERCEPT")
                      ->check(readsAs("SLOPE,INTERCEPT is two numbers with a point decimal (0.034,3.314)", [](const std::string& v) {
                        return chemistry::CollisionEnergyEquation::parse(v).has_value();
                      }));
  cmd->add_flag("--ce-predict-all", o.cePredictAll, "predict the CE of every transition, given CEs included")
      ->needs(predict);
  cmd->add_flag("--keep-molecules-together", o.keepMoleculesTogether,
                "MRM: all transitions of one molecule (the parent, or one metabolite) in the same method, filled "
                "first-fit; a molecule with more than the maximum is refused");
}

orvalis::GenerationOptions resolveChemistryOptions(const ChemistryOptions& o, bool parentGiven,
                                                   orvalis::LaunchInput& in, const platform::NumberLocale& locale) {
  orvalis::GenerationOptions g;
  std::optional<chemistry::Adduct> adduct;
  if (o.adduct) {
    adduct = chemistry::Adduct::parse(*o.adduct);
    if (o.charge && *o.charge != adduct->charge())
      throw CLI::ValidationError("--adduct", adduct->notation() + " has the charge " +
                                                 std::to_string(adduct->charge()) + ", not --charge " +
                                                 std::to_string(*o.charge));
  }
  // Without a charge or adduct the ions are those the starter acquires: a negative starter's
  // methods stay negative, so its ions are (de)protonated anions.
  const bool negativeStarter = !o.charge && !adduct && starterPolarity(in.starterMethod) == host::Polarity::Negative;
  g.charge = o.charge ? *o.charge : adduct ? adduct->charge() : negativeStarter ? -1 : 1;
  g.productCharge = o.productCharge.value_or(g.charge > 0 ? 1 : -1);
  if ((g.productCharge > 0) != (g.charge > 0) || std::abs(g.productCharge) > std::abs(g.charge))
    throw CLI::ValidationError("--product-charge", "a fragment of a precursor of charge " + std::to_string(g.charge) +
                                                       " has the same sign and at most its size, not " +
                                                       std::to_string(g.productCharge));
  if (o.charge || o.adduct) g.polarity = g.charge < 0 ? host::Polarity::Negative : host::Polarity::Positive;

  // The structure's formula stands in for --parent-formula; a given parent m/z it does not
  // explain is no reason to fail a run that went without it before.
  const std::optional<std::string>& formulaText = o.parentFormula ? o.parentFormula : o.structureFormula;
  if (formulaText) {
    const bool fromStructure = !o.parentFormula;
    const auto formula = chemistry::MoleculeFormula::parse(*formulaText);
    const std::string named = fromStructure ? "the structure's " + formula->text() + " (" + o.structureOption + ")"
                                            : formula->text();
    const auto ionMz = [&](const chemistry::Adduct& a) -> std::optional<double> {
      const auto ion = a.ionFormula(*formula);
      if (!ion || ion->firstNegative()) return std::nullopt;
      return a.mz(*ion);
    };
    const bool parentKnown = parentGiven && platform::isNumber(in.parentMass, locale, platform::NumberForm::Typed);
    const double parent = parentKnown ? platform::localeNumber(in.parentMass, locale, platform::NumberForm::Typed) : 0;
    const auto agrees = [&](double mz) { return !parentKnown || std::fabs(parent - mz) <= kParentAgreement; };
    const chemistry::Adduct chosen = adduct ? *adduct : *chemistry::Adduct::protonated(g.charge);
    const auto mz = ionMz(chosen);
    std::optional<chemistry::Adduct> taken;
    if (mz && agrees(*mz)) taken = chosen;
    if (!taken && fromStructure && !adduct && parentKnown) {
      // Another common ion of the run's charge that the given parent m/z is (a sodium adduct).
      for (const char* notation : chemistry::kCommonAdducts) {
        const auto other = chemistry::Adduct::parse(notation);
        if (other->charge() != g.charge || other->notation() == chosen.notation()) continue;
        const auto otherMz = ionMz(*other);
        if (!otherMz || !agrees(*otherMz)) continue;
        taken = other;
        apps::printMessage("orvalis-mrm", "note: the parent m/z " + in.parentMass + " is the m/z " +
                                              shownMz(*otherMz, locale) + " of " + named + " " + other->notation() +
                                              ", not " + chosen.notation() + ": its ions are taken as " +
                                              other->notation() + " (--adduct names another)");
        break;
      }
    }
    if (!taken && (!fromStructure || adduct)) {
      if (!mz)
        throw platform::Error(orvalis::kLaunchCheckFailed, "The parent " + named + " has too few atoms for the adduct " +
                                                               chosen.notation() + ".");
      throw platform::Error(orvalis::kLaunchCheckFailed,
                            "The parent m/z " + in.parentMass + " and the m/z " + shownMz(*mz, locale) + " of " + named +
                                " " + chosen.notation() + " differ by more than " +
                                platform::formatGeneral(kParentAgreement, locale) + ".");
    }
    const std::string without =
        ": the metabolites' m/z come from the parent m/z and the table's offsets, without formulas (--adduct names "
        "the ion, --parent-formula the formula)";
    if (!taken && !mz) {
      apps::printMessage("orvalis-mrm", "warning: " + named + " has too few atoms for the adduct " + chosen.notation() +
                                            without);
    } else if (!taken) {
      apps::printMessage("orvalis-mrm", "warning: the parent m/z " + in.parentMass + " is not the m/z " +
                                            shownMz(*mz, locale) + " of " + named + " " + chosen.notation() +
                                            " nor that of another common ion of charge " + std::to_string(g.charge) +
                                            " within " + platform::formatGeneral(kParentAgreement, locale) + without);
    } else {
      g.parentFormula = formula;
      g.adduct = taken;
      if (!parentGiven) in.parentMass = platform::formatGeneral(*ionMz(*taken), locale);
    }
  }

  g.conjugateLoss = o.conjugateLoss == "on";
  if (o.cePredict) {
    g.cePredict = chemistry::CollisionEnergyEquation::parse(*o.cePredict);
    g.cePredictAll = o.cePredictAll;
    const bool parentKnown = platform::isNumber(in.parentMass, locale, platform::NumberForm::Typed);
    for (std::size_t slot = 0; slot < in.fragmentMass.size(); ++slot) {
      if (in.fragmentMass[slot].empty() || !in.fragmentCE[slot].empty()) continue;
      g.ceMissing[slot] = true;
      // A text the checks take; the transitions get their own predicted CEs. Without a parent
      // m/z the parent's check fails first.
      if (parentKnown) {
        const double parent = platform::localeNumber(in.parentMass, locale, platform::NumberForm::Typed);
        in.fragmentCE[slot] = platform::formatGeneral(g.cePredict->at(parent), locale);
      }
    }
  }
  g.keepMoleculesTogether = o.keepMoleculesTogether;
  return g;
}

}  // namespace orvalis_mrm
