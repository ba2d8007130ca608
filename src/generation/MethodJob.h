#pragma once
// What a method builder is given for one run: the host, the preferences, the planned
// transitions and their plan, the paths, and whether the methods are saved.

#include <string>
#include <vector>

#include "generation/GenerationProgress.h"
#include "generation/MethodPlan.h"
#include "generation/MethodSaves.h"
#include "generation/TransitionListBuilder.h"
#include "host/HostApplication.h"
#include "settings/MProcPrefs.h"

namespace orvalis {

struct MethodJob {
  host::HostApplication& app;               ///< whose method service opens the starter and saves
  const MProcPrefs& prefs;                  ///< the starter, the dwell time
  const PlannedTransitions& list;           ///< what goes into the methods
  const MethodPlan& plan;                   ///< which transitions go into which method
  const std::vector<std::string>& paths;    ///< one a planned method, in order
  bool save = true;                         ///< false: every check of the host, nothing saved
  GenerationProgress* progress = nullptr;   ///< who hears of each save (nullptr: nobody)
};

}  // namespace orvalis
