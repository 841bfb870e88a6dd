/*
 * Doubles or halves the sample rate with two chains of allpass sections, one for the even and one
 * for the odd samples at the higher rate. The caller holds the section states and the delayed
 * sample, so a stream may be cut into calls of any size if the same state is passed back each
 * time.
 */
#include "capture/dsp/IIRResamplers.h"

// Coefficients in use per row. The zero padding must stay outside this count, because a section
// with coefficient 0 is a one-sample delay, not a pass-through.
const int32_t VX_NUM_STAGES_UP_IIR[kUpRows] = { 7, 5, 4, 4 };

// Each row: chain A's coefficients, then chain B's, then zero padding to the row width.
const float VX_COEFFS_UP_IIR[kUpRows * kUpRowWidth] = {
    0.045728147f, 0.3325011f, 0.66320205f, 0.93385583f, 0.16808754f, 0.5044857f, 0.80378085f,
    0.05423078f, 0.39879698f, 0.86291784f, 0.19969958f, 0.62109685f, 0.0f, 0.0f,
    0.079866424f, 0.54532367f, 0.28382933f, 0.8344119f, 0.0f, 0.0f, 0.0f,
    0.079866424f, 0.54532367f, 0.28382933f, 0.8344119f, 0.0f, 0.0f, 0.0f,
};

const int32_t VX_NUM_STAGES_DOWN_IIR[kDownRows] = { 6, 4, 3, 3 };

const float VX_COEFFS_DOWN_IIR[kDownRows * kDownRowWidth] = {
    0.054217525f, 0.38308734f, 0.74872094f, 0.19679797f, 0.5731364f, 0.9142937f,
    0.07076595f, 0.51316756f, 0.2578531f, 0.81731737f, 0.0f, 0.0f,
    0.114474945f, 0.7699432f, 0.3978367f, 0.0f, 0.0f, 0.0f,
    0.114474945f, 0.7699432f, 0.3978367f, 0.0f, 0.0f, 0.0f,
};

namespace {

// Sections first..last-1 applied in order; each is (c + z^-1) / (1 + c z^-1).
inline float allpassChain(float x, int first, int last, const float* coeffs, float* state)
{
    for (int i = first; i < last; ++i) {
        // One stored value per section is enough: it holds x - c * y of the previous sample.
        const float y = coeffs[i] * x + state[i];
        state[i] = x - coeffs[i] * y;
        x = y;
    }
    return x;
}

} // namespace

void _VX_IIRUpX2(const float* input, int count, float* output, int coeffCount, const float* coeffs, float* state)
{
    const int split = (coeffCount + 1) / 2;
    for (int i = 0; i < count; ++i) {
        const float x = input[i];
        output[2 * i] = allpassChain(x, 0, split, coeffs, state);
        output[2 * i + 1] = allpassChain(x, split, coeffCount, coeffs, state);
    }
}

void _VX_IIRDownX2(const float* input, float* output, int count, int coeffCount, const float* coeffs, float* state,
    float* delayed)
{
    const int split = (coeffCount + 1) / 2;
    for (int k = 0; k < count; ++k) {
        const float a = allpassChain(input[2 * k], 0, split, coeffs, state);
        const float b = allpassChain(input[2 * k + 1], split, coeffCount, coeffs, state);
        // Each chain has unit gain at DC, so halving the sum keeps a settled constant input at its
        // level.
        output[k] = (a + *delayed) * 0.5f;
        *delayed = b;
    }
}
