/*
 * Ties the private block to its handle: construction makes it, destruction releases it, and access
 * without one throws.
 */
#include "CIBParam.h"

#include "CIBParamInterface.h"
#include "CIBParamPrv.h"

CIBParam::CIBParam()
{
    handle = CIB_ParamInit(this);
}

CIBParam::~CIBParam()
{
    CIB_ParamExit(handle);
    handle = nullptr;
}

CIBParamPrv* CIBParam::GetHandle() const
{
    if (!handle)
        throw CIBException(CIBException::kArgument);
    return handle;
}
