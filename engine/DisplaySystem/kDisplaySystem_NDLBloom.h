#pragma once
// Bloom's blur weights: the seven taps of a Gaussian of the given sigma as
// integers (centre, then distance 1, 2, 3, each used on both sides) that add
// up to total exactly, the centre taking the rounding.
// Limitations: only the weights; the bloom targets, the glow capture and
// its passes are not made yet.

// Fills weights[0..3].
void generateWeights7x7(int* weights, int total, float sigma);
