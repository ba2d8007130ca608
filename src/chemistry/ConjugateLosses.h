#pragma once
// The phase II conjugates whose product ions lose a known part of the conjugate in MS/MS, as data:
// the group a conjugation adds to its aglycone and the neutral its precursor loses, each with the
// literature that reports it.
//
// Sources:
//  [L] Levsen K, Schiebel HM, Behnke B, et al. Structure elucidation of phase II metabolites by
//      tandem mass spectrometry: an overview. J Chromatogr A 1067 (2005) 55-72.
//  [B] Baillie TA, Davis MR. Mass spectrometry in the analysis of glutathione conjugates. Biol
//      Mass Spectrom 22 (1993) 319-325 (the neutral loss of pyroglutamic acid, 129 u).
//  [S] Scholz K, Dekant W, Voelkel W, Paehler A. Rapid detection and identification of
//      N-acetyl-L-cysteine thioethers using constant neutral loss and theoretical multiple reaction
//      monitoring combined with enhanced product-ion scans. J Am Soc Mass Spectrom 16 (2005)
//      1976-1984 (mercapturic acids lose 129 u).

#include <string_view>

namespace chemistry {

/// One loss of one conjugate's precursor.
struct ConjugateLoss {
  std::string_view conjugate;  ///< what the metabolite is ("glucuronide")
  std::string_view added;      ///< the formula the conjugation adds to its aglycone
  std::string_view lost;       ///< the neutral the precursor loses; equal to `added`: back to the aglycone
  std::string_view source;     ///< where the loss is reported (the keys above)
};

/// Every loss the generation writes for a conjugate. A conjugate with two losses has two rows.
inline constexpr ConjugateLoss kConjugateLosses[] = {
    {"glucuronide", "C6H8O6", "C6H8O6", "[L] 176.032 u, O-, N- and acyl glucuronides"},
    {"sulfate", "SO3", "SO3", "[L] 79.957 u"},
    {"glucoside", "C6H10O5", "C6H10O5", "[L] 162.053 u"},
    // Glutathione adds GSH less H2 where it displaces a hydrogen, whole GSH where it adds to an
    // epoxide or a Michael acceptor; the latter also falls back to its aglycone (retro-Michael).
    {"glutathione conjugate", "C10H15N3O6S", "C5H7NO3", "[B] pyroglutamic acid, 129.043 u"},
    {"glutathione conjugate", "C10H17N3O6S", "C5H7NO3", "[B] pyroglutamic acid, 129.043 u"},
    {"glutathione conjugate", "C10H17N3O6S", "C10H17N3O6S", "[L] the whole glutathione, 307.084 u"},
    {"N-acetylcysteine conjugate", "C5H7NO3S", "C5H7NO3", "[S] 129.043 u"},
    // Amino acids conjugate a carboxylic acid as an amide and leave as the whole amino acid,
    // giving the acylium ion.
    {"glycine conjugate", "C2H3NO", "C2H5NO2", "[L] glycine, 75.032 u"},
    {"taurine conjugate", "C2H5NO2S", "C2H7NO3S", "[L] taurine, 125.015 u"},
};

}  // namespace chemistry
