#pragma once
// Fills the starter's first MRM experiment with each planned method's transitions and saves it
// under that method's path.

#include "generation/MethodJob.h"

namespace orvalis {

/// Writes the MRM methods of `job` (in a trial run: fills them, saves none) into `written`.
/// @throw Error 444 when the starter's first experiment is not MRM; Error 1 when a collision
/// energy lies outside the instrument's limits; Error when the list is empty or a save fails
/// (the methods saved before it stay and are listed).
void BuildMrmMethods(const MethodJob& job, WrittenMethods& written);

}  // namespace orvalis
