#pragma once
// The transition list as a TraML 1.0.0 document (HUPO PSI): one compound per precursor, one
// transition per target, the masses, charges and collision energies as PSI-MS terms.

#include <iosfwd>
#include <string>

#include "export/TransitionList.h"
#include "export/TransitionRows.h"

namespace orvalis {

/// The PSI-MS release whose terms the document uses (every one is older; OpenMS 2.6 ships it).
inline constexpr const char* kPsiMsVersion = "4.1.28";

/// The id of the document's software entry (the molecules never take it).
inline constexpr const char* kSoftwareId = "orvalis-mrm";

/// The document written to `out` as it is made (the rows read twice: compounds, then
/// transitions), UTF-8, indented by two blanks. A list without rows gives a document without
/// compounds and transitions (the schema allows no empty lists).
/// @throw Error when the XML library refuses to write (out of memory).
void WriteTransitionsTraML(const TransitionRows& rows, std::ostream& out);

/// The document of a list held whole.
std::string TransitionsAsTraML(const TransitionList& list);

}  // namespace orvalis
