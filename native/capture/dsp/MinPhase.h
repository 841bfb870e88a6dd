#pragma once

// sine[k] = sin(2 pi k / length), cosine[k] = cos(2 pi k / length), k < length, in single
// precision; the second half is the first half negated (exact for the even lengths in use).
void computeSinCosTable(int length, float* sine, float* cosine);
