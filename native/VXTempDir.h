#pragma once
#include <string>

// The library's private temporary folder: made once per process below the system's temporary
// folder with a random name and owner-only rights, so no other user can read, replace or plant
// the files we write there. Empty when it cannot be made.
std::string vxPrivateTempDir();
