// The patch list's state controller, as far as the editor needs it today: the stepping gate of the
// previous/next patch buttons. A step is taken only while the gate is open and closes it; it opens
// again once the processor has answered with the new current patch (VXEditorSession re-arms it,
// once per answer, 200 ms after it arrived), so the list steps one loaded patch at a time.
#pragma once

#include <memory>

class PresetListSourceController {
public:
    // One instance serves the whole app; made on first use.
    static PresetListSourceController& sharedInstance();
    static void resetSharedInstance(); // tests

    bool canChangePreset() const { return _canChangePreset; }
    void setCanChangePreset(bool open) { _canChangePreset = open; }
    // The gate of one previous/next step: false (nothing may happen) while closed; otherwise it
    // closes and the step may go ahead.
    bool takeStep();

private:
    PresetListSourceController() = default;
    bool _canChangePreset = true;
};
