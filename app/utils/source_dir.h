#pragma once

// The folder of the checkout this program was built from: a last place to look for assets, and
// where the tests find their fixtures. Defined in one small unit so that only that unit depends
// on where the checkout is; everything else compiles to the same cached objects in any clone.
const char* vxSourceDir();
