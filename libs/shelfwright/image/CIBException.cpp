/*
 * Decides which exception kinds are recoverable and which code each reports.
 */
#include "CIBException.h"

bool CIBException::canRecoveryException() const
{
    // Bit (kind - 5) of the mask: kinds 5, 14, 15 and 16.
    constexpr std::uint32_t kRecoverable = 0xE01;
    // Kinds below 5 wrap to huge values, which the range test rejects before the shift.
    const std::uint32_t bit = static_cast<std::uint32_t>(kind) - 5u;
    return bit < 12u && ((kRecoverable >> bit) & 1u) != 0;
}

tagIBRESULT CIBException::getIBResult() const
{
    if (kind >= kNothingToDo && kind <= kColorSpace)
        return kUnexpected;
    return kind;
}
