#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"

#include <cmath>

#include "engine/Math/kMath.h"

void generateWeights7x7(int* weights, int total, float sigma)
{
    const float s = 2.0f * sigma * sigma;
    const float norm = std::sqrt(s * kMath::K_PI);
    float w[4];
    for (int k = 0; k < 4; ++k)
        w[k] = std::exp(-static_cast<float>(k * k) / s) / norm;
    const float sum = w[0] + 2.0f * (w[1] + w[2] + w[3]);
    for (int k = 0; k < 4; ++k)
        weights[k] = static_cast<int>(0.5f + static_cast<float>(total) * w[k] / sum);
    weights[0] = total - 2 * (weights[1] + weights[2] + weights[3]);
}
