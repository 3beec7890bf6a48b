#include "SearchViewMgr.h"

SearchViewMgr& SearchViewMgr::sharedSeachViewMgr()
{
    static SearchViewMgr manager;
    return manager;
}
