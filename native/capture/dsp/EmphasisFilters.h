#pragma once
// The 50-tap FIR that segment B passes through before the model in the capture fit, one for each
// rate a conversion runs at. At 48 kHz it attenuates about 22 dB at 20 Hz and 8 dB at 100 Hz, and
// lifts about 13 dB at 1 kHz and 24 dB between 3 and 5 kHz before it falls again above 8 kHz.

constexpr int kEmphasisTaps = 50;

extern const float VX_EMPHASIS_44K1[kEmphasisTaps];
extern const float VX_EMPHASIS_48K[kEmphasisTaps];
extern const float VX_EMPHASIS_96K[kEmphasisTaps];

// The filter for exactly 44100, 48000 or 96000 Hz; null for any other rate.
const float* emphasisFilterFor(float rate);
