#pragma once
// An ion's adduct in the usual notation ("[M+H]+", "[M+2H]2+", "[M-H]-", "[M+HCOO]-"): the atoms
// the molecule gains or loses and the charge, from which the ion's formula and m/z follow.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "chemistry/MoleculeFormula.h"

namespace chemistry {

/// Largest |charge| of an ion that the generation takes.
inline constexpr int kMaxCharge = 20;
/// Largest count before one formula of an adduct ("[M+2H]2+" has 2).
inline constexpr int kMaxAdductTermCount = 100;

/// The adducts of small-molecule ESI that --help names; any other in the same notation is read too.
inline constexpr std::array<const char*, 9> kCommonAdducts = {
    "[M+H]+", "[M+Na]+", "[M+NH4]+", "[M+K]+", "[M+2H]2+", "[M-H]-", "[M+Cl]-", "[M+HCOO]-", "[M-2H]2-"};

class Adduct {
 public:
  /// "[M" then terms "+F" or "-F" (F a formula, optionally after a count: "+2H"), "]", then the
  /// charge as an optional count and a sign ("+", "2+", "-", "2-"); blanks around it are ignored.
  /// The charge must be the one its ions carry (H, Li, Na, K, Cs, Ag, NH4 1+; Mg, Ca 2+; F, Cl,
  /// Br, I, HCOO, CH3COO, CF3COO 1-, each by its atoms; any other term is neutral), so "[M+H]2+"
  /// and "[M+Na]-" are refused; the only exceptions are the radical ions "[M]+" and "[M]-", the
  /// molecule less or plus one electron. A multimer ("[2M+H]+") is not read. nullopt when the
  /// text is not such an adduct or a count or the charge lies outside 1 to kMaxAdductTermCount,
  /// kMaxCharge.
  static std::optional<Adduct> parse(std::string_view notation);
  /// As parse; when it gives nullopt, `problem` says why (the stated charge and the ions', a
  /// multimer, or "not an adduct: ..."), else it is emptied.
  static std::optional<Adduct> parse(std::string_view notation, std::string& problem);
  /// Why parse refuses `notation`; empty when it reads it.
  static std::string problem(std::string_view notation);
  /// The protonated or deprotonated ion of `charge`: [M+H]+, [M+2H]2+, [M-H]-, [M-2H]2- and so
  /// on; nullopt for 0 or |charge| beyond kMaxCharge.
  static std::optional<Adduct> protonated(int charge);

  /// Signed charge: 1 for "[M+H]+", -2 for "[M-2H]2-".
  int charge() const noexcept { return m_charge; }
  /// The notation as written out for other tools: "[M+H]+", "[M-2H]2-".
  const std::string& notation() const noexcept { return m_notation; }

  /// The ion's atoms: the molecule plus the gained, less the lost; it may hold negative counts
  /// (the molecule has fewer of an element than the adduct takes away), see firstNegative.
  /// nullopt when a count would pass kMaxAtomCount.
  std::optional<MoleculeFormula> ionFormula(const MoleculeFormula& molecule) const;
  /// The ion's m/z: (mass of its atoms - charge x electron mass) / |charge|.
  double mz(const MoleculeFormula& ion) const noexcept;

 private:
  /// The notation read as written, its charge not yet compared with its ions'.
  static std::optional<Adduct> readNotation(std::string_view notation);

  MoleculeFormula m_delta;  ///< atoms gained (positive counts) and lost (negative counts)
  int m_charge = 1;         ///< signed charge, never 0
  std::string m_notation;   ///< as written out
  int m_ionCharge = 0;      ///< the charge its terms' ions carry
};

}  // namespace chemistry
