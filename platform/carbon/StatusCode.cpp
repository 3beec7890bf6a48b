/*
 * Translates errno values by a linear search in one table, where several errors may share a
 * status; an errno without a row becomes kIoErr.
 */
#include "StatusCode.h"

#include <cerrno>

namespace {
struct ErrnoRow {
    int error;
    StatusCode status;
};

constexpr ErrnoRow kErrnoRows[] = {
    {0, kNoErr},
    {ENOSPC, kDskFulErr},
    {EDQUOT, kDskFulErr},
    {ENAMETOOLONG, kBadNameErr},
    {ENOENT, kFnfErr},
    {ENOTDIR, kFnfErr},
    {EROFS, kWPrErr},
    {EEXIST, kDupFNErr},
    {ENOTEMPTY, kDupFNErr},
    {EPERM, kPermErr},
    {ENOMEM, kMemFullErr},
    {EACCES, kAccessDeniedErr},
    {EBUSY, kFBsyErr},
    {EINVAL, kParamErr},
};
} // namespace

StatusCode statusFromErrno(int error)
{
    for (const auto& row : kErrnoRows) {
        if (row.error == error)
            return row.status;
    }
    return kIoErr;
}

StatusCode lastErrnoStatus()
{
    // errno must still be that of the failed call, so call this before anything else that may set
    // it.
    return statusFromErrno(errno);
}
