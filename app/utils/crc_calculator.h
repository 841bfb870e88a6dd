// The 16-bit checks of capture files and IR transfers.
#pragma once

#include "model/VXBaseDefine.h"

class CRCCalculator {
public:
    // The table-driven CRC of the Modbus serial line, returned with its two bytes swapped:
    // "123456789" gives 0x374B (CRC-16/MODBUS 0x4B37), no bytes give 0xFFFF.
    static int crc16(VXByteSpan bytes);

    // The CRC-16 of a capture record's bytes 12 up to its size field (bytes 4 to 7), or -1 when the
    // record is shorter than 8 bytes or the size field is below 12 or beyond the record.
    static int tcCrc(VXByteSpan record);
};
