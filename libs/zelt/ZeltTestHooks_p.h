#pragma once

// Test hooks of the correction library, hidden from its exports. Product
// code never calls them.
namespace ZeltTest {

// The allocation after the next `successes` ones fails as if the system had
// no memory left; a negative value switches the failure off.
void failAllocation(int successes);
// Blocks of MyNewPH and MyNewPtr not yet released.
long liveBlocks();
// True (the default) lets the interpolation take its AVX2 path where the
// processor has it; false keeps it on the plain path.
void useVectorInterpolation(bool allowed);
bool vectorInterpolationAvailable();
// The same for the histograms' row transforms.
void useVectorHistogram(bool allowed);
// The same for the noise filters.
void useVectorNoise(bool allowed);

} // namespace ZeltTest
