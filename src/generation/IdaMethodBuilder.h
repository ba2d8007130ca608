#pragma once
// Fills the starter's inclusion list with the parent's and every metabolite's precursor mass and
// saves it under the run's one path.

#include "generation/MethodJob.h"

namespace orvalis {

/// Writes the IDA method of `job` (in a trial run: fills it, saves none) into `written`. An
/// entry the host refuses is skipped and not counted.
/// @throw Error when the starter cannot be opened or the save fails.
void BuildIdaMethod(const MethodJob& job, WrittenMethods& written);

}  // namespace orvalis
