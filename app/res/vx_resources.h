// The app's built-in resources (translation tables, artwork) live in the static app core; a
// static library's resources must be registered before the first look-up.
#pragma once

// Registers them once; cheap to call again.
void vxInitAppResources();
