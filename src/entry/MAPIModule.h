#pragma once
// The platform calls of the entry class: the keyboard state.

namespace MAPIModule {

/// True when the key is held down now, as the key-state query of the calling thread reports it
/// (a negative 16-bit state); the toggle bit is ignored.
bool IsKeyDown(int key);

}  // namespace MAPIModule
