#pragma once
// Makes the Velmora stand-in's components creatable through the component model:
// "Velmora.application", "Velmora.FormulaMassCalculator", "Velmora.DataFolderService",
// "Velmora.DelimitedTextReader".

namespace host::sim {

/// Registers the class factories of the stand-in in this process. Safe to call more than once.
void registerComponents();

}  // namespace host::sim
