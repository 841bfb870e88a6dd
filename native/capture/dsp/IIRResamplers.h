#pragma once
#include <cstdint>

// Two-times polyphase half-band resamplers built from two parallel chains of first-order allpass
// sections. The capture model runs its waveshaper at four times the rate by doubling twice
// (up rows 0 then 1) and halving twice (down rows 1 then 0), one sample at a time.
//
// A row of n coefficients splits into chain A (the first ceil(n/2)) and chain B (the rest); the
// state holds one value per coefficient at the coefficient's index.

constexpr int kUpRows = 4;
constexpr int kUpRowWidth = 7;
constexpr int kDownRows = 4;
constexpr int kDownRowWidth = 6;

extern const int32_t VX_NUM_STAGES_UP_IIR[kUpRows];
extern const float VX_COEFFS_UP_IIR[kUpRows * kUpRowWidth];
extern const int32_t VX_NUM_STAGES_DOWN_IIR[kDownRows];
extern const float VX_COEFFS_DOWN_IIR[kDownRows * kDownRowWidth];

// Reads count samples of input and writes 2 * count to output (a different array): even outputs
// from chain A, odd ones from chain B.
void _VX_IIRUpX2(const float* input, int count, float* output, int coeffCount, const float* coeffs, float* state);

// Reads 2 * count samples and writes count: chain A on the even input, chain B on the odd one,
// whose result reaches the output one sample later through `delayed`.
void _VX_IIRDownX2(const float* input, float* output, int count, int coeffCount, const float* coeffs, float* state,
    float* delayed);
