// Bloom's blur weights.
#include <gtest/gtest.h>

#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"

namespace
{

// Expected weights worked out from exp(-k*k / (2 sigma^2)), normalised over
// the seven taps and rounded, the centre taking what rounding leaves.
TEST(BloomWeights, SevenTapsAddUpToTheTotal)
{
    struct Row
    {
        int total;
        float sigma;
        int want[4];
    };
    const Row rows[] = {
        {433, 2.0f, {93, 83, 57, 30}},
        // A narrow Gaussian puts everything on the centre.
        {433, 0.1f, {433, 0, 0, 0}},
        {100, 1.0f, {42, 24, 5, 0}},
        // Side weights rounded up leave the centre less than its share.
        {7, 100.0f, {1, 1, 1, 1}},
    };
    for (const Row& row : rows)
    {
        int w[4] = {-1, -1, -1, -1};
        generateWeights7x7(w, row.total, row.sigma);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w[k], row.want[k]) << row.total << " " << row.sigma << " tap " << k;
        EXPECT_EQ(w[0] + 2 * (w[1] + w[2] + w[3]), row.total);
    }
}

} // namespace
