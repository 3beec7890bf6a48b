#include "mfpLaunchAPPController.h"

mfpLaunchAPPController::mfpLaunchAPPController() = default;

mfpLaunchAPPController::~mfpLaunchAPPController() = default;

std::unique_ptr<mfpLaunchAPPController> mfpLaunchAPPController::mInitLaunchAPPController()
{
    return std::unique_ptr<mfpLaunchAPPController>(new mfpLaunchAPPController);
}
