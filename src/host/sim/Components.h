#pragma once
// Makes the Velmora stand-in's components creatable through the component model:
// "Velmora.application", "Velmora.FormulaMassCalculator", "Velmora.DataFolderService",
// "Velmora.DelimitedTextReader". Starter methods: host/sim/StarterMethod.h.

#include <memory>

#include "host/HostApplication.h"

namespace host::sim {

/// Registers the class factories of the stand-in in this process. Safe to call more than once.
void registerComponents();

/// A new host application object (the one the velmora program registers as running).
std::shared_ptr<host::HostApplication> makeApplication();

}  // namespace host::sim
