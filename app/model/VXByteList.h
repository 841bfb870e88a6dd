// The one representation of raw bytes that the device payloads, patch sections and capture
// records share across the app.
#pragma once

#include <cstdint>
#include <vector>

using VXByteList = std::vector<uint8_t>;
