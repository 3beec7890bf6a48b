#include "ApplicationLifecycle.h"

#include "PlaceholderMainWindow.h"

ApplicationLifecycle::~ApplicationLifecycle() = default;

std::unique_ptr<ApplicationLifecycle> makeApplicationLifecycle()
{
    return std::make_unique<PlaceholderMainWindow>();
}
