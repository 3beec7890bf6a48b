#pragma once

// Test hooks of the correction library, hidden from its exports. Product
// code never calls them.
namespace ZeltTest {

// The allocation after the next `successes` ones fails as if the system had
// no memory left; a negative value switches the failure off.
void failAllocation(int successes);
// Blocks of MyNewPH and MyNewPtr not yet released.
long liveBlocks();
// False keeps the interpolation on its plain path even where AVX2 exists.
void useVectorInterpolation(bool allowed);
bool vectorInterpolationAvailable();

} // namespace ZeltTest
