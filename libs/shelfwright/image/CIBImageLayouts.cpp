/*
 * Compiles the members of the ten image layouts once, here; the header's extern declarations let
 * other sources link to them, so the two lists and the aliases must agree argument for argument.
 */
#include "CIBImageLayouts.h"

template class CIBImage<std::uint8_t, 3, 8, 0, 1, -1, 4, 0>;
template class CIBImage<std::uint8_t, 4, 8, 0, 0, 1, 1, 0>;
template class CIBImage<std::uint16_t, 3, 8, 8, 0, 1, 1, 0>;
template class CIBImage<std::uint8_t, 3, 8, 0, 0, 1, 1, 0>;
template class CIBImage<std::uint8_t, 4, 8, 0, 1, 1, 1, 0>;
template class CIBImage<std::uint8_t, 3, 8, 0, 1, 1, 1, 0>;
template class CIBImage<std::uint8_t, 4, 8, 0, 0, 1, 1, 1>;
template class CIBImage<std::uint8_t, 1, 8, 0, 2, 1, 1, 0>;
template class CIBImage<std::uint32_t, 1, 32, 0, 2, 1, 1, 0>;
template class CIBImage<std::int16_t, 3, 10, 6, 0, 1, 1, 0>;
