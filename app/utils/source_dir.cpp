/*
 * Returns the path that the VX_SOURCE_DIR macro held at compile time.
 */
#include "utils/source_dir.h"

#include "vx_source_dir.h"

const char* vxSourceDir() { return VX_SOURCE_DIR; }
