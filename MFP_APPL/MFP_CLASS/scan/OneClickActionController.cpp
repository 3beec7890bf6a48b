#include "OneClickActionController.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcOneClick, "tessaro.oneclick")

std::function<bool(OneClickKind)>& jobStarter()
{
    static std::function<bool(OneClickKind)> starter;
    return starter;
}

} // namespace

OneClickActionController::~OneClickActionController() = default;

bool OneClickActionController::oneClickAction(OneClickKind kind)
{
    if (jobStarter())
        return jobStarter()(kind);
    qCInfo(lcOneClick) << "no one-click job can run yet; kind" << static_cast<int>(kind) << "not started";
    return false;
}

OneClickActionController* OneClickActionController::sharedOneClickActionController()
{
    return nullptr;
}

void OneClickActionController::setJobStarterForTest(std::function<bool(OneClickKind)> starter)
{
    jobStarter() = std::move(starter);
}
