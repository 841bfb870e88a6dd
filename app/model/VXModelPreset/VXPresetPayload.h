// The field helpers the section writers of the patch record build their payload maps with.
#pragma once

#include "model/VXByteList.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QList>
#include <QString>

namespace vxpayload {

void addInt(VXPayloadMap& map, const char* key, int length, int value);
void addString(VXPayloadMap& map, const char* key, int length, const QString& value);
void addInt8Array(VXPayloadMap& map, const char* key, int length, const QList<int>& value);
void addInt16Array(VXPayloadMap& map, const char* key, int length, const QList<int>& value);
void addIntArray(VXPayloadMap& map, const char* key, int length, const QList<int>& value);
void addFloatArray(VXPayloadMap& map, const char* key, int length, const QList<double>& value);
void append(VXPayloadMap& map, const VXPayloadMap& part);
// The encoded bytes; empty when the codec rejects the map (a list shorter than its field).
VXByteList encode(const VXPayloadMap& map);

} // namespace vxpayload
