#include "SaneStatus_p.h"

namespace {
struct StatusRow {
    SANE_Status status;
    int openCode;
    int eventDetail;
};

// NO_DOCS (no paper, events 7 and 4) and CANCELLED (event 5) end a scan
// without an error and are handled where they arrive.
constexpr StatusRow kStatusRows[] = {
    {SANE_STATUS_INVAL,          1, 17},
    {SANE_STATUS_DEVICE_BUSY,    2, 17},
    {SANE_STATUS_ACCESS_DENIED,  3, 17},
    {SANE_STATUS_COVER_OPEN,     7,  7},
    {SANE_STATUS_JAMMED,        16, 16},
    {SANE_STATUS_IO_ERROR,       2, 17},
};

// Any other failure: the device cannot be used now.
constexpr SaneStatusCodes kOtherFailure = {2, 17};
} // namespace

SaneStatusCodes saneStatusCodes(SANE_Status status)
{
    for (const StatusRow& row : kStatusRows) {
        if (row.status == status)
            return {row.openCode, row.eventDetail};
    }
    return kOtherFailure;
}
