#pragma once

#include "CIBException.h"

class CIBParamPrv;

// The caller's handle of the image library's engine: the private block made
// by CIB_ParamInit (null when that failed) and the result of the last failed
// call (0 for none). One caller at a time uses a handle.
class CIBParam {
public:
    CIBParam();
    // Releases the block; nothing escapes.
    ~CIBParam();
    CIBParam(const CIBParam&) = delete;
    CIBParam& operator=(const CIBParam&) = delete;

    // The block; kind 3 when there is none.
    CIBParamPrv* GetHandle() const;

    CIBParamPrv* handle = nullptr;
    tagIBRESULT errorCode = 0;
};

// Runs body for a handle: a library exception stores its result code in the
// handle, anything else stores 11, and fallback is answered. A null handle
// pointer is answered as a handle without a block, with nothing written.
template <typename Result, typename Body>
Result CIBGuarded(CIBParam* param, Result fallback, Body&& body) noexcept
{
    if (!param)
        return fallback;
    try {
        return body(*param->GetHandle());
    } catch (const CIBException& exception) {
        param->errorCode = exception.getIBResult();
    } catch (...) {
        // No exception may cross the entry: anything else is the unexpected-failure result.
        param->errorCode = CIBException(CIBException::kUnexpected).getIBResult();
    }
    return fallback;
}

template <typename Body>
void CIBGuardedVoid(CIBParam* param, Body&& body) noexcept
{
    CIBGuarded(param, 0, [&](CIBParamPrv& prv) {
        body(prv);
        return 0;
    });
}
