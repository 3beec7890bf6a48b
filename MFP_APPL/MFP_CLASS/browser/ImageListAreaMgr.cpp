#include "ImageListAreaMgr.h"

ImageListAreaMgr& ImageListAreaMgr::sharedManager()
{
    static ImageListAreaMgr manager;
    return manager;
}
