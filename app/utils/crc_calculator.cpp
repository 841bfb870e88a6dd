#include "utils/crc_calculator.h"

#include "capture/CaptureRecord.h"

// One CRC implementation serves the app and the native capture code.

int CRCCalculator::crc16(VXByteSpan bytes) { return vxcapture::crc16Exchanged(bytes.data(), bytes.size()); }

int CRCCalculator::tcCrc(VXByteSpan record) { return vxcapture::captureCrc(record.data(), record.size()); }
