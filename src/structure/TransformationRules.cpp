#include "structure/TransformationRules.h"

namespace structure {
namespace {

using enum Phase;
using enum ChangeKind;

// Sites shared by several rules.
// sp3 carbon with a hydrogen and only carbon neighbours (next to a heteroatom it is a dealkylation).
#define ALIPHATIC_CH "[CX4;!H0;!$(C~[!#6;!#1])]"
#define PHENOL_OH "[OX2H]c"
#define ALCOHOL_OH "[OX2H][CX4]"
#define CARBOXYLIC_ACID_OH "[OX2H][CX3](=O)[#6]"
// Nitrogen of an amine that can lose an alkyl group: neither quaternary nor charged.
#define AMINE_N "[#7;X3;+0]"

// Formula texts as the presets write them, so a suggested row and a preset row read alike.
constexpr std::string_view kGlucuronide = "C6O6H8";
constexpr std::string_view kGlutathione = "C10H17N3O6S";  // GSH added whole (epoxide, Michael acceptor)

const std::vector<TransformationRule> kRules = {
    // Phase I: oxidations by cytochromes P450 and flavin monooxygenases.
    {"aromatic hydroxylation", "hydroxylation", "[cH]", Fixed, "O", 1, I, false, "guengerich2001"},
    {"aliphatic hydroxylation", "hydroxylation", ALIPHATIC_CH, Fixed, "O", 1, I, false, "guengerich2001"},
    {"N-demethylation", "N-dealkylation", "[CH3]" AMINE_N, Fixed, "CH2", -1, I, false, "guengerich2001"},
    {"N-deethylation", "N-dealkylation", "[CH2;$([CH2][CH3])]" AMINE_N, Fixed, "C2H4", -1, I, false, "guengerich2001"},
    {"N-decyclopropylmethylation", "N-dealkylation", "[CH2;$([CH2][CH1]1[CH2][CH2]1)]" AMINE_N, Fixed, "C4H6", -1, I,
     false, "guengerich2001"},
    // Any other N-CH2R: the group R-CH2 leaves (as the aldehyde); a primary amine keeps its group.
    {"N-dealkylation", "N-dealkylation",
     "[CH2;!$([CH2][CH3]);!$([CH2][CH1]1[CH2][CH2]1):1]-[#7;X3;+0;!H2:2]", CutOff, "", -1, I, false,
     "guengerich2001"},
    {"O-demethylation", "O-dealkylation", "[CH3][OX2][#6;!$(C=O)]", Fixed, "CH2", -1, I, false, "guengerich2001"},
    {"O-dealkylation", "O-dealkylation", "[CH2:1]-[OX2:2][#6;!$(C=O)]", CutOff, "", -1, I, false, "guengerich2001"},
    {"S-demethylation", "S-dealkylation", "[CH3][SX2][#6]", Fixed, "CH2", -1, I, false, "guengerich2001"},
    {"S-dealkylation", "S-dealkylation", "[CH2:1]-[SX2:2][#6]", CutOff, "", -1, I, false, "guengerich2001"},
    // Tertiary amine: carbon neighbours only, no aryl, no amide.
    {"N-oxidation (tertiary amine)", "N-oxidation", "[NX3;H0;+0;!$(N~[!#6]);!$(N-a);!$(N-[#6]=[O,N,S])]", Fixed, "O",
     1, I, false, "guengerich2001"},
    {"N-oxidation (pyridine)", "N-oxidation", "[nX2;+0;r6]", Fixed, "O", 1, I, false, "guengerich2001"},
    {"S-oxidation (sulfoxide)", "S-oxidation", "[SX2;$([SX2]([#6])[#6])]", Fixed, "O", 1, I, false, "guengerich2001"},
    {"S-oxidation (sulfone)", "S-oxidation", "[SX2;$([SX2]([#6])[#6])]", Fixed, "O", 2, I, false, "guengerich2001"},
    {"S-oxidation (sulfoxide to sulfone)", "S-oxidation", "[SX3;$([SX3](=O)([#6])[#6])]", Fixed, "O", 1, I, false,
     "guengerich2001"},
    {"epoxidation", "epoxidation", "[CX3;!a]=[CX3;!a]", Fixed, "O", 1, I, false, "guengerich2001"},
    // The epoxide opened by epoxide hydrolase.
    {"dihydrodiol", "epoxide hydrolysis", "[CX3;!a]=[CX3;!a]", Fixed, "H2O2", 1, I, false, "testa2007hydrolysis"},
    {"dehydrogenation (alcohol to carbonyl)", "dehydrogenation", "[OX2H][CX4;!H0]", Fixed, "H2", -1, I, false,
     "testa2007redox"},
    {"ketone reduction", "carbonyl reduction", "[CX3;$([CX3]([#6])[#6])]=[OX1]", Fixed, "H2", 1, I, false,
     "testa2007redox"},
    // Hydrolysis: the product keeping atom :2 (the acid, or the alcohol or amine).
    {"ester hydrolysis (acid)", "ester hydrolysis", "[#6;!$([#6]=O):1]-[OX2:2]-[CX3]=O", CutOff, "", -1, I, false,
     "testa2007hydrolysis"},
    {"ester hydrolysis (alcohol)", "ester hydrolysis", "[CX3:1](=O)-[OX2:2][#6]", CutOff, "", -1, I, false,
     "testa2007hydrolysis"},
    {"amide hydrolysis (amine)", "amide hydrolysis", "[CX3;$([CX3](=O)[#6]):1](=O)-[NX3;+0:2]", CutOff, "", -1, I,
     false, "testa2007hydrolysis"},

    // Phase II: conjugations.
    {"glucuronidation (phenol)", "glucuronidation", PHENOL_OH, Fixed, kGlucuronide, 1, II, false, "testa2008conjugation"},
    {"glucuronidation (alcohol)", "glucuronidation", ALCOHOL_OH, Fixed, kGlucuronide, 1, II, false,
     "testa2008conjugation"},
    {"acyl glucuronidation", "glucuronidation", CARBOXYLIC_ACID_OH, Fixed, kGlucuronide, 1, II, true,
     "testa2008conjugation"},
    // Aliphatic amines and primary or secondary anilines; a diarylamine is too hindered.
    {"N-glucuronidation (amine)", "glucuronidation",
     "[NX3;+0;!$(N~[!#6;!#1]);!$(N-[#6]=[O,N,S]);!$(N(-a)-a)]", Fixed, kGlucuronide, 1, II, false,
     "testa2008conjugation"},
    {"N-glucuronidation (N-heterocycle)", "glucuronidation", "[$([nX2;+0]),$([nH1])]", Fixed, kGlucuronide, 1, II,
     false, "testa2008conjugation"},
    {"sulfation (phenol)", "sulfation", PHENOL_OH, Fixed, "SO3", 1, II, false, "testa2008conjugation"},
    {"sulfation (alcohol)", "sulfation", ALCOHOL_OH, Fixed, "SO3", 1, II, false, "testa2008conjugation"},
    {"N-acetylation", "acetylation", "[NX3;H2]c", Fixed, "C2H2O", 1, II, false, "testa2008conjugation"},
    {"O-methylation (catechol)", "methylation", "[OX2H]c:c[OX2H]", Fixed, "CH2", 1, II, false, "testa2008conjugation"},
    {"S-methylation (thiol)", "methylation", "[SX2H]", Fixed, "CH2", 1, II, false, "testa2008conjugation"},
    {"glutathione conjugation (epoxide)", "glutathione conjugation", "[#6;r3]1[O;r3][#6;r3]1", Fixed, kGlutathione, 1,
     II, false, "testa2008conjugation"},
    {"glutathione conjugation (Michael acceptor)", "glutathione conjugation", "[CX3;!a]=[CX3;!a]-[CX3]=[OX1]", Fixed,
     kGlutathione, 1, II, false, "testa2008conjugation"},
    // Aromatic substitution of a halide activated by a ring nitrogen or an ortho/para nitro group.
    {"glutathione conjugation (aryl chloride)", "glutathione conjugation",
     "[Cl;$(Clc:n),$(Clc:c-[N+](=O)[O-]),$(Clc:c:c:c-[N+](=O)[O-])]", Fixed, "C10H17N3O6S+-1*HCl", 1, II, false,
     "testa2008conjugation"},
    {"glutathione conjugation (aryl fluoride)", "glutathione conjugation",
     "[F;$(Fc:n),$(Fc:c-[N+](=O)[O-]),$(Fc:c:c:c-[N+](=O)[O-])]", Fixed, "C10H17N3O6S+-1*HF", 1, II, false,
     "testa2008conjugation"},
    {"glycine conjugation", "amino acid conjugation", CARBOXYLIC_ACID_OH, Fixed, "C2H3NO", 1, II, true,
     "testa2008conjugation"},
    {"taurine conjugation", "amino acid conjugation", CARBOXYLIC_ACID_OH, Fixed, "C2H5NO2S", 1, II, true,
     "testa2008conjugation"},
    {"glucose conjugation (hydroxyl)", "glucosidation", "[OX2H][#6;!$([#6]=O)]", Fixed, "C6H10O5", 1, II, false,
     "testa2008conjugation"},
    {"glucose conjugation (carboxylic acid)", "glucosidation", CARBOXYLIC_ACID_OH, Fixed, "C6H10O5", 1, II, true,
     "testa2008conjugation"},

    // Two steps: the conjugate forms at the hydroxyl the hydroxylation made, so the site is
    // the hydroxylation's.
    {"aromatic hydroxylation + glucuronidation", "glucuronidation", "[cH]", Fixed, "C6O6H8O", 1, II, false,
     "testa2008conjugation"},
    {"aliphatic hydroxylation + glucuronidation", "glucuronidation", ALIPHATIC_CH, Fixed, "C6O6H8O", 1, II, false,
     "testa2008conjugation"},
    {"aromatic hydroxylation + sulfation", "sulfation", "[cH]", Fixed, "SO3O", 1, II, false, "testa2008conjugation"},
    {"aliphatic hydroxylation + sulfation", "sulfation", ALIPHATIC_CH, Fixed, "SO3O", 1, II, false,
     "testa2008conjugation"},
};

const std::vector<RuleReference> kReferences = {
    {"guengerich2001",
     "Guengerich FP. Common and uncommon cytochrome P450 reactions related to metabolism and chemical toxicity. "
     "Chem Res Toxicol. 2001;14(6):611-650."},
    {"testa2007redox",
     "Testa B, Krämer SD. The biochemistry of drug metabolism - an introduction. Part 2. Redox reactions and their "
     "enzymes. Chem Biodivers. 2007;4(3):257-405."},
    {"testa2007hydrolysis",
     "Testa B, Krämer SD. The biochemistry of drug metabolism - an introduction. Part 3. Reactions of hydrolysis and "
     "their enzymes. Chem Biodivers. 2007;4(9):2031-2122."},
    {"testa2008conjugation",
     "Testa B, Krämer SD. The biochemistry of drug metabolism - an introduction. Part 4. Reactions of conjugation and "
     "their enzymes. Chem Biodivers. 2008;5(11):2171-2336."},
};

#undef ALIPHATIC_CH
#undef PHENOL_OH
#undef ALCOHOL_OH
#undef CARBOXYLIC_ACID_OH
#undef AMINE_N

}  // namespace

const std::vector<TransformationRule>& TransformationRules() { return kRules; }
const std::vector<RuleReference>& RuleReferences() { return kReferences; }

}  // namespace structure
