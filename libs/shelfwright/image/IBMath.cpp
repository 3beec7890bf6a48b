#include "IBMath.h"

#include "CIBException.h"

#include <cerrno>
#include <cmath>

namespace {

[[noreturn]] void domainError()
{
    throw CIBException(CIBException::kMathDomain);
}

} // namespace

double IBlog(double x)
{
    if (x <= 0.0)
        domainError();
    return std::log(x);
}

double IBsqrt(double x)
{
    if (x < 0.0)
        domainError();
    return std::sqrt(x);
}

// pow and exp report through errno (math_errhandling includes MATH_ERRNO on
// glibc). An underflow to zero also sets ERANGE there and counts as an error.
double IBpow(double x, double y)
{
    errno = 0;
    const double result = std::pow(x, y);
    if (errno == EDOM || errno == ERANGE)
        domainError();
    return result;
}

double IBexp(double x)
{
    errno = 0;
    const double result = std::exp(x);
    if (errno == EDOM || errno == ERANGE)
        domainError();
    return result;
}

double IBatan2(double y, double x)
{
    return std::atan2(y, x);
}

double IBcos(double angle)
{
    return std::cos(angle);
}

double IBsin(double angle)
{
    return std::sin(angle);
}

double IBfabs(double x)
{
    return std::fabs(x);
}
