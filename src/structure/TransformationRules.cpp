#include "structure/TransformationRules.h"

namespace structure {
namespace {

using enum Phase;
using enum Likelihood;
using enum CutSide;

TransformationRule fixed(std::string_view name, std::string_view reactionClass, std::string_view smarts,
                         std::string_view formula, int16_t count, Phase phase, Likelihood likelihood,
                         std::string_view reference, int8_t sitesTaken = 1, bool atCarboxylicAcid = false) {
  return {name,   reactionClass,   smarts,        ChangeKind::Fixed, formula, count, phase, atCarboxylicAcid, reference,
          likelihood, sitesTaken, AcrossCut, {}, {}};
}

// A phase I reaction that cuts the bond :1-:2 and keeps the side that bears the drug's core.
TransformationRule cutOff(std::string_view name, std::string_view reactionClass, std::string_view smarts,
                          CutSide keeps, std::string_view gain, std::string_view lose, Likelihood likelihood,
                          std::string_view reference) {
  return {name, reactionClass, smarts, ChangeKind::CutOff, {}, 0, I, false, reference, likelihood, 1, keeps, gain, lose};
}

// Sites shared by several rules.
// sp3 carbon with a hydrogen and only carbon neighbours (next to a heteroatom it is a dealkylation).
#define ALIPHATIC_CH "[CX4;!H0;!$(C~[!#6;!#1])]"
#define PHENOL_OH "[OX2H]c"
#define ALCOHOL_OH "[OX2H][CX4]"
#define CARBOXYLIC_ACID_OH "[OX2H][CX3](=O)[#6]"
// Nitrogen that can lose an alkyl group (amine, amide, aniline, ring N): neither quaternary nor charged.
#define AMINE_N "[#7;X3;+0]"
// An amine proper, whose carbon neighbour a P450 or monoamine oxidase turns into a carbonyl: no
// amide, sulfonamide, amidine or aniline (mapped :2, across the cut).
#define BASIC_N "[NX3;+0;!$(N-[#6,#16,#15]=[O,S,N]);!$(N-a):2]"
// The oxygen of an ether (an ester's is hydrolysed instead), and its other carbon.
#define ETHER_O "[OX2][#6;!$([#6]=[O,S,N])]"
// The carbon of each small group, the side a dealkylation takes away whatever the rest.
#define ETHYL "[CH2;$([CH2][CH3])]"
#define ISOPROPYL "[CH1;$([CH1]([CH3])[CH3])]"
#define CYCLOPROPYLMETHYL "[CH2;$([CH2][CH1]1[CH2][CH2]1)]"
#define ALLYL "[CH2;$([CH2][CH1]=[CH2])]"
#define PROPARGYL "[CH2;$([CH2]C#[CH1])]"
#define BENZYL "[CH2;$([CH2]-c1[cH][cH][cH][cH][cH]1)]"
// Any other alpha carbon with a hydrogen (the P450 hydroxylates it before the bond breaks).
#define LARGE_GROUP                                                                                          \
  "[CX4;!H0;!$([CH3]);!$([CH2][CH3]);!$([CH1]([CH3])[CH3]);!$([CH2][CH1]1[CH2][CH2]1);!$([CH2][CH1]=[CH2]);" \
  "!$([CH2]C#[CH1]);!$([CH2]-c1[cH][cH][cH][cH][cH]1):1]"
#define NON_AROMATIC_CC "[CX3;!a]=[CX3;!a]"

// Formula texts as the presets write them, so a suggested row and a preset row read alike.
constexpr std::string_view kGlucuronide = "C6O6H8";
constexpr std::string_view kGlutathione = "C10H17N3O6S";  // GSH added whole (epoxide, Michael acceptor)

const std::vector<TransformationRule> kRules = {
    // Phase I: oxidations by cytochromes P450 and flavin monooxygenases.
    fixed("aromatic hydroxylation", "hydroxylation", "[cH]", "O", 1, I, Major, "guengerich2001"),
    fixed("aliphatic hydroxylation", "hydroxylation", ALIPHATIC_CH, "O", 1, I, Major, "guengerich2001"),
    // Two hydroxylations, each at a site of its own.
    fixed("dihydroxylation", "hydroxylation", "[$([cH]),$(" ALIPHATIC_CH ")]", "O", 2, I, Common, "guengerich2001", 2),

    // Heteroatom dealkylation: the small group leaves (as its aldehyde or ketone), the drug keeps
    // the heteroatom; a group twice where the structure has two.
    fixed("N-demethylation", "N-dealkylation", "[CH3]" AMINE_N, "CH2", -1, I, Major, "guengerich2001"),
    fixed("N,N-didemethylation", "N-dealkylation", "[CH3]" AMINE_N, "CH2", -2, I, Common, "guengerich2001", 2),
    fixed("N-deethylation", "N-dealkylation", ETHYL AMINE_N, "C2H4", -1, I, Major, "guengerich2001"),
    fixed("N,N-dideethylation", "N-dealkylation", ETHYL AMINE_N, "C2H4", -2, I, Common, "guengerich2001", 2),
    fixed("N-deisopropylation", "N-dealkylation", ISOPROPYL AMINE_N, "C3H6", -1, I, Major, "guengerich2001"),
    fixed("N-decyclopropylmethylation", "N-dealkylation", CYCLOPROPYLMETHYL AMINE_N, "C4H6", -1, I, Common,
          "guengerich2001"),
    fixed("N-deallylation", "N-dealkylation", ALLYL AMINE_N, "C3H4", -1, I, Common, "guengerich2001"),
    fixed("N-depropargylation", "N-dealkylation", PROPARGYL AMINE_N, "C3H2", -1, I, Common, "guengerich2001"),
    fixed("N-debenzylation", "N-dealkylation", BENZYL AMINE_N, "C7H6", -1, I, Common, "guengerich2001"),
    // Any other group: the product that bears the drug's core. The nitrogen's side: the amine;
    // the carbon's: the carbonyl the amine leaves behind (oxidative deamination, by P450 or
    // monoamine oxidase), a ketone at a CH, at a CH2 the acid its aldehyde is oxidised to.
    cutOff("N-dealkylation", "N-dealkylation", LARGE_GROUP "-[#7;X3;+0:2]", AcrossCut, "H", "", Major,
           "guengerich2001"),
    // A tertiary amine that loses the group and its methyl: the primary amine.
    cutOff("N-dealkylation + N-demethylation", "N-dealkylation",
           LARGE_GROUP "-[#7;X3;+0;$([#7][CH3]):2]", AcrossCut, "H", "CH2", Common, "guengerich2001"),
    cutOff("oxidative deamination (to the ketone)", "oxidative deamination", "[CX4;H1:1]-" BASIC_N, AtCut, "O",
           "H", Common, "testa2007redox"),
    cutOff("oxidative deamination (to the carboxylic acid)", "oxidative deamination", "[CX4;H2:1]-" BASIC_N, AtCut,
           "O2", "H", Common, "testa2007redox"),
    fixed("O-demethylation", "O-dealkylation", "[CH3]" ETHER_O, "CH2", -1, I, Major, "guengerich2001"),
    fixed("O,O-didemethylation", "O-dealkylation", "[CH3]" ETHER_O, "CH2", -2, I, Common, "guengerich2001", 2),
    fixed("O-deethylation", "O-dealkylation", ETHYL ETHER_O, "C2H4", -1, I, Major, "guengerich2001"),
    fixed("O-deisopropylation", "O-dealkylation", ISOPROPYL ETHER_O, "C3H6", -1, I, Common, "guengerich2001"),
    fixed("O-decyclopropylmethylation", "O-dealkylation", CYCLOPROPYLMETHYL ETHER_O, "C4H6", -1, I, Common,
          "guengerich2001"),
    fixed("O-deallylation", "O-dealkylation", ALLYL ETHER_O, "C3H4", -1, I, Common, "guengerich2001"),
    fixed("O-debenzylation", "O-dealkylation", BENZYL ETHER_O, "C7H6", -1, I, Common, "guengerich2001"),
    cutOff("O-dealkylation", "O-dealkylation", LARGE_GROUP "-[OX2:2]-[#6;!$([#6]=[O,S,N])]", AcrossCut, "H",
           "", Major, "guengerich2001"),
    // The ether's carbon side bears the core: its aldehyde, oxidised to the acid, or its ketone.
    cutOff("O-dealkylation (to the ketone)", "O-dealkylation",
           "[CX4;H1:1]-[OX2:2]-[#6;!$([#6]=[O,S,N])]", AtCut, "O", "H", Minor, "guengerich2001"),
    cutOff("O-dealkylation (to the carboxylic acid)", "O-dealkylation",
           "[CX4;H2:1]-[OX2:2]-[#6;!$([#6]=[O,S,N])]", AtCut, "O2", "H", Common, "testa2007redox"),
    fixed("S-demethylation", "S-dealkylation", "[CH3][SX2][#6]", "CH2", -1, I, Common, "guengerich2001"),
    cutOff("S-dealkylation", "S-dealkylation", "[CX4;!H0;!$([CH3]):1]-[SX2;$([SX2][#6]):2]", AcrossCut, "H", "",
           Common, "guengerich2001"),

    // Tertiary amine: carbon neighbours only, no aryl, no amide.
    fixed("N-oxidation (tertiary amine)", "N-oxidation", "[NX3;H0;+0;!$(N~[!#6]);!$(N-a);!$(N-[#6]=[O,N,S])]", "O",
          1, I, Major, "guengerich2001"),
    fixed("N-oxidation (pyridine)", "N-oxidation", "[nX2;+0;r6]", "O", 1, I, Common, "guengerich2001"),
    fixed("S-oxidation (sulfoxide)", "S-oxidation", "[SX2;$([SX2]([#6])[#6])]", "O", 1, I, Major, "guengerich2001"),
    fixed("S-oxidation (sulfone)", "S-oxidation", "[SX2;$([SX2]([#6])[#6])]", "O", 2, I, Major, "guengerich2001"),
    fixed("S-oxidation (sulfoxide to sulfone)", "S-oxidation", "[SX3;$([SX3](=O)([#6])[#6])]", "O", 1, I, Common,
          "guengerich2001"),
    fixed("sulfoxide reduction", "S-oxide reduction", "[SX3;$([SX3](=O)([#6])[#6])]", "O", -1, I, Common,
          "testa2007redox"),
    fixed("epoxidation", "epoxidation", NON_AROMATIC_CC, "O", 1, I, Common, "guengerich2001"),
    // The epoxide opened by epoxide hydrolase.
    fixed("dihydrodiol", "epoxide hydrolysis", NON_AROMATIC_CC, "H2O2", 1, I, Common, "testa2007hydrolysis"),
    // P450 desaturation next to a ring or a double bond, where the radical is stabilised.
    fixed("desaturation", "dehydrogenation", "[CX4;!H0;$([CX4]-[a,$([#6]=[#6,#8])])]-[CX4;!H0]", "H2", -1, I, Minor,
          "guengerich2001"),

    // Alcohol and aldehyde dehydrogenases: an alcohol to its carbonyl, a primary one on to the
    // acid; a methyl or a CH2 hydroxylated first and oxidised on the same way.
    fixed("alcohol oxidation (to the aldehyde or ketone)", "alcohol oxidation", "[OX2H][CX4;!H0]", "H2", -1, I,
          Common, "testa2007redox"),
    fixed("alcohol oxidation (to the carboxylic acid)", "alcohol oxidation", "[OX2H][CH2][#6]", "O-H2", 1, I, Common,
          "testa2007redox"),
    fixed("methyl oxidation (to the carboxylic acid)", "alcohol oxidation", "[CH3;$([CH3]-[#6;!$([#6]=[O,S,N])])]",
          "O2-H2", 1, I, Common, "testa2007redox"),
    fixed("methylene oxidation (to the ketone)", "alcohol oxidation", "[CH2;$([CH2](-[#6])-[#6]);!$(C~[!#6;!#1])]",
          "O-H2", 1, I, Minor, "testa2007redox"),
    // Reductases: carbonyls to alcohols, C=C bonds to C-C, an aromatic nitro group to the amine.
    fixed("carbonyl reduction", "carbonyl reduction", "[CX3;$([CX3]([#6])[#6]),$([CX3H1][#6])]=[OX1]", "H2", 1, I,
          Major, "testa2007redox"),
    fixed("alkene reduction", "C=C reduction", NON_AROMATIC_CC, "H2", 1, I, Common, "testa2007redox"),
    fixed("nitro reduction", "nitro reduction", "[$([NX3+](=O)[O-]),$([NX3](=O)=O)]c", "H2-O2", 1, I, Common,
          "testa2007redox"),
    // Water added: at an epoxide (epoxide hydrolase), across a C=C bond (hydratases), into a ring
    // ester or amide, which opens into one piece.
    fixed("epoxide hydration", "epoxide hydrolysis", "[#6;r3]1[O;r3][#6;r3]1", "H2O", 1, I, Common,
          "testa2007hydrolysis"),
    fixed("alkene hydration", "hydration", NON_AROMATIC_CC, "H2O", 1, I, Minor, "testa2003hydration"),
    fixed("lactone hydrolysis", "ester hydrolysis", "[#6X3;R](=O)@[#8X2;R]", "H2O", 1, I, Common,
          "testa2007hydrolysis"),
    fixed("lactam hydrolysis", "amide hydrolysis", "[CX3;R](=O)@[NX3;R]", "H2O", 1, I, Minor, "testa2007hydrolysis"),
    // Open esters and amides: the product that bears the core, the acid or the alcohol (amine).
    cutOff("ester hydrolysis (acid)", "ester hydrolysis", "[CX3:1](=O)-[OX2:2][#6]", AtCut, "OH", "",
           Major, "testa2007hydrolysis"),
    cutOff("ester hydrolysis (alcohol)", "ester hydrolysis", "[CX3:1](=O)-[OX2:2][#6]", AcrossCut, "H", "", Major,
           "testa2007hydrolysis"),
    cutOff("amide hydrolysis (acid)", "amide hydrolysis", "[CX3;$([CX3](=O)[#6]):1](=O)-[NX3;+0:2]",
           AtCut, "OH", "", Common, "testa2007hydrolysis"),
    // Ureas and carbamates too: their acid side is a carbamic acid, which falls apart.
    cutOff("amide hydrolysis (amine)", "amide hydrolysis", "[CX3:1](=O)-[NX3;+0:2]", AcrossCut, "H", "", Common,
           "testa2007hydrolysis"),

    // Phase II: conjugations.
    fixed("glucuronidation (phenol)", "glucuronidation", PHENOL_OH, kGlucuronide, 1, II, Major, "testa2008conjugation"),
    fixed("glucuronidation (alcohol)", "glucuronidation", ALCOHOL_OH, kGlucuronide, 1, II, Major,
          "testa2008conjugation"),
    fixed("acyl glucuronidation", "glucuronidation", CARBOXYLIC_ACID_OH, kGlucuronide, 1, II, Major,
          "testa2008conjugation", 1, true),
    // Aliphatic amines and primary or secondary anilines; a diarylamine is too hindered.
    fixed("N-glucuronidation (amine)", "glucuronidation", "[NX3;+0;!$(N~[!#6;!#1]);!$(N-[#6]=[O,N,S]);!$(N(-a)-a)]",
          kGlucuronide, 1, II, Common, "testa2008conjugation"),
    fixed("N-glucuronidation (N-heterocycle)", "glucuronidation", "[$([nX2;+0]),$([nH1])]", kGlucuronide, 1, II,
          Common, "testa2008conjugation"),
    fixed("sulfation (phenol)", "sulfation", PHENOL_OH, "SO3", 1, II, Major, "testa2008conjugation"),
    fixed("sulfation (alcohol)", "sulfation", ALCOHOL_OH, "SO3", 1, II, Common, "testa2008conjugation"),
    fixed("N-acetylation", "acetylation", "[NX3;H2]c", "C2H2O", 1, II, Major, "testa2008conjugation"),
    // N-acetyltransferases take arylamines first; of the aliphatic amines, primary ones.
    fixed("N-acetylation (aliphatic amine)", "acetylation",
          "[NX3;H2;+0;$(N[CX4]);!$(N~[!#6;!#1])]", "C2H2O", 1, II, Minor,
          "testa2008conjugation"),
    fixed("O-acetylation (alcohol)", "acetylation", ALCOHOL_OH, "C2H2O", 1, II, Minor, "testa2008conjugation"),
    fixed("O-methylation (catechol)", "methylation", "[OX2H]c:c[OX2H]", "CH2", 1, II, Common, "testa2008conjugation"),
    fixed("S-methylation (thiol)", "methylation", "[SX2H]", "CH2", 1, II, Common, "testa2008conjugation"),
    fixed("glutathione conjugation (epoxide)", "glutathione conjugation", "[#6;r3]1[O;r3][#6;r3]1", kGlutathione, 1,
          II, Common, "testa2008conjugation"),
    fixed("glutathione conjugation (Michael acceptor)", "glutathione conjugation", "[CX3;!a]=[CX3;!a]-[CX3]=[OX1]",
          kGlutathione, 1, II, Minor, "testa2008conjugation"),
    // Aromatic substitution of a halide activated by a ring nitrogen or an ortho/para nitro group.
    fixed("glutathione conjugation (aryl chloride)", "glutathione conjugation",
          "[Cl;$(Clc:n),$(Clc:c-[N+](=O)[O-]),$(Clc:c:c:c-[N+](=O)[O-])]", "C10H17N3O6S+-1*HCl", 1, II, Minor,
          "testa2008conjugation"),
    fixed("glutathione conjugation (aryl fluoride)", "glutathione conjugation",
          "[F;$(Fc:n),$(Fc:c-[N+](=O)[O-]),$(Fc:c:c:c-[N+](=O)[O-])]", "C10H17N3O6S+-1*HF", 1, II, Minor,
          "testa2008conjugation"),
    fixed("glycine conjugation", "amino acid conjugation", CARBOXYLIC_ACID_OH, "C2H3NO", 1, II, Common,
          "testa2008conjugation", 1, true),
    fixed("taurine conjugation", "amino acid conjugation", CARBOXYLIC_ACID_OH, "C2H5NO2S", 1, II, Minor,
          "testa2008conjugation", 1, true),
    fixed("glucose conjugation (hydroxyl)", "glucosidation", "[OX2H][#6;!$([#6]=O)]", "C6H10O5", 1, II, Minor,
          "testa2008conjugation"),
    fixed("glucose conjugation (carboxylic acid)", "glucosidation", CARBOXYLIC_ACID_OH, "C6H10O5", 1, II, Minor,
          "testa2008conjugation", 1, true),

    // Two steps: the conjugate forms at the hydroxyl the hydroxylation made, so the site is
    // the hydroxylation's.
    fixed("aromatic hydroxylation + glucuronidation", "glucuronidation", "[cH]", "C6O6H8O", 1, II, Major,
          "testa2008conjugation"),
    fixed("aliphatic hydroxylation + glucuronidation", "glucuronidation", ALIPHATIC_CH, "C6O6H8O", 1, II, Major,
          "testa2008conjugation"),
    fixed("aromatic hydroxylation + sulfation", "sulfation", "[cH]", "SO3O", 1, II, Common, "testa2008conjugation"),
    fixed("aliphatic hydroxylation + sulfation", "sulfation", ALIPHATIC_CH, "SO3O", 1, II, Minor,
          "testa2008conjugation"),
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
    {"testa2003hydration",
     "Testa B, Mayer JM. Hydrolysis in Drug and Prodrug Metabolism: Chemistry, Biochemistry, and Enzymology. "
     "Zürich: Verlag Helvetica Chimica Acta; Weinheim: Wiley-VCH; 2003. Chapter 11, Miscellaneous reactions of "
     "hydration and dehydration."},
    {"testa2008conjugation",
     "Testa B, Krämer SD. The biochemistry of drug metabolism - an introduction. Part 4. Reactions of conjugation and "
     "their enzymes. Chem Biodivers. 2008;5(11):2171-2336."},
};

#undef ALIPHATIC_CH
#undef PHENOL_OH
#undef ALCOHOL_OH
#undef CARBOXYLIC_ACID_OH
#undef AMINE_N
#undef BASIC_N
#undef ETHER_O
#undef ETHYL
#undef ISOPROPYL
#undef CYCLOPROPYLMETHYL
#undef ALLYL
#undef PROPARGYL
#undef BENZYL
#undef LARGE_GROUP
#undef NON_AROMATIC_CC

}  // namespace

const std::vector<TransformationRule>& TransformationRules() { return kRules; }
const std::vector<RuleReference>& RuleReferences() { return kReferences; }

}  // namespace structure
