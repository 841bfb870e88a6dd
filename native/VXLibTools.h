#pragma once
// The library's C interface. The app never includes this header: it binds the exports by name.
// Tests include it to call the exports directly.
//
// No export lets a C++ exception escape (VXExceptionBarrier.h): one thrown inside is logged and
// the export returns its failure value: -1, false, null, or nothing for those without a result.
#include <cstdint>

#include "VXExport.h"

extern "C" {
typedef void (*ScanCallback)(const int32_t* indices, int32_t count);
typedef void (*ReceiveCallback)(void* device, uint32_t address, const uint8_t* bytes, uint32_t count, int32_t type);
typedef void (*StateCallback)(void* device, int32_t state);
typedef void (*SentCallback)(void* device, int32_t sequence, int32_t status, int32_t address);
typedef void (*ProcessCallback)(void* device, int32_t phase, int32_t done, int32_t total, int32_t source);
typedef intptr_t (*ExecuteFunction)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
}

// Resolves the runtime's functions from its API data block. 0, or -1 when the block's major
// version is not 2.
VX_EXPORT int64_t InitRuntimeApiDL(void* data);

// Calls `callback` once, before returning, with the indices of the MIDI inputs (outputs) whose
// name contains `filter` (case-sensitive; null or empty matches all). No match: count 0, null array.
VX_EXPORT void scanInDevice(const char* filter, ScanCallback callback);
VX_EXPORT void scanOutDevice(const char* filter, ScanCallback callback);

// Opens input inIndex and output outIndex of the current lists. Null when either does not open.
VX_EXPORT void* connectDevice(int32_t inIndex, int32_t outIndex, const char* productId, ReceiveCallback receive,
    StateCallback state, SentCallback sent);
VX_EXPORT void registerSendPort(void* device, int64_t port);
// 0, or -1 for a handle the library does not hold.
VX_EXPORT int32_t deviceProcessCallback(void* device, ProcessCallback callback);
// The queued record's sequence number (0, 1, 2...). For 0x3800: 0 when the probe went out, -1
// without an output. -1 for a handle the library does not hold or data missing for a positive
// length; -3 for a record too large to be framed (nothing is sent).
VX_EXPORT int32_t sendMidiMessage(void* device, int32_t address, const uint8_t* data, int32_t length, int32_t type);
// True while both ports are present; otherwise posts state -1, removes the device, false.
VX_EXPORT bool checkDeviceConnecting(void* device);
VX_EXPORT void disConnectDevice(void* device);

// Writes a firmware file through the processor's boot-loader (the processor must be in its update
// mode). 0 started; -1 for a handle the library does not hold or while the wireless driver is
// being transferred; -2 for a missing, unreadable or invalid file (then the progress
// (-1, 0, 0, 2) follows and the device stays in normal mode). Progress with source 2.
VX_EXPORT int32_t deviceStartUpdate(void* device, const char* path);
// Transfers the wireless driver of a firmware file. -4 accepted; -1 for a handle the library
// does not hold or while a firmware update runs; -2 for a missing, unreadable or invalid file;
// -3 when the file holds no wireless driver (-2 and -3 are followed by the progress
// (-1, 0, 0, 1)). Progress with source 1.
VX_EXPORT int32_t deviceStartBoot(void* device, const char* path);
// Whether the wireless module (boot and application kind and version, from the device
// information) is older than the file's; false for a handle the library does not hold, a
// missing file or a folder.
VX_EXPORT bool checkDeviceNeedUpdateBoot(void* device, const char* path, int32_t bootType, int32_t bootV1, int32_t bootV2,
    int32_t bootV3, int32_t appType, int32_t appV1, int32_t appV2, int32_t appV3);

// LZO1X-1 compression of `length` bytes into `destination`, which must hold
// length + length / 16 + 67 bytes. Returns the compressed length, or -1 when that worst case
// exceeds the 50000-byte scratch buffer or the arguments are invalid.
VX_EXPORT int32_t toolStartCompress(const uint8_t* source, int32_t length, uint8_t* destination);

// LZO1X decompression; returns the output length, or -1 for malformed input, an output over
// 50000 bytes or input not used up (the destination is then unchanged).
VX_EXPORT int32_t toolStartDecompress(const uint8_t* source, int32_t length, uint8_t* destination);

// The first channel of a WAV file resampled to 44100 Hz, written as a mono 24-bit WAV in the
// library's private temporary folder. The returned path stays valid until the next call; null
// on any failure.
VX_EXPORT const char* getNormalWav(const char* path);

// Converts a model file into a capture on the library's conversion worker; returns at once.
// 8840 when the job started; -1, starting nothing and changing nothing, while a job runs, for a
// null buffer, a null or empty path, or a length word that is not 8-byte aligned. The worker
// reports (2, block, blocks, 111) per rendered block, then (2, -1, -1, 111) and (3, 0, 0, 111)
// once the capture is in the buffer, or (-1, 0, 0, 111) when the job ends without one; before
// its last record it stores 8840 or 0 in *length. A null device delivers and reports nothing.
VX_EXPORT int32_t namConvertCloData(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    uint8_t* buffer, uint64_t* length);
// The same into a capture file (an existing file there is removed when the job starts).
VX_EXPORT int32_t namConvertClo(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    const char* capturePath);

// Compression on for value 1, off otherwise. Whether the handle is one the library holds.
VX_EXPORT bool setDeviceCompress(void* device, int32_t value);
// Fires one of the device's timers on the caller's thread.
VX_EXPORT void timerCallback(void* device, int32_t timerId);
// fn(0, 1, 0, 1, 1, a6); 0 for a null fn.
VX_EXPORT intptr_t executeCallback(ExecuteFunction fn, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);

// The drum player. The first kit load makes the player and its audio output; later ones are
// ignored. Before it, the calls answer false, the setters do nothing and getVelocity gives 100.
VX_EXPORT void initWithWaveDicPath(const char* directory);
VX_EXPORT void initWithWaveDicPathJson(const char* directory);
// Stops, then loads a MIDI file (text from the first '?' is dropped). False when it cannot be
// read; the previous groove stays, stopped.
VX_EXPORT bool openMidiFilePath(const char* path);
// Starts the groove from its beginning, looping or once. False without an audio output.
VX_EXPORT bool playDrum(bool loop);
// Stops, keeping the groove; stopDrum drops it.
VX_EXPORT bool pauseDrum();
VX_EXPORT bool stopDrum();
// Beats per minute; values <= 0 are ignored.
VX_EXPORT void setBpm(int32_t bpm);
// 0..100 percent of the groove's note velocities, for this and every later groove.
VX_EXPORT void setVelocity(int32_t velocity);
VX_EXPORT int32_t getVelocity();
