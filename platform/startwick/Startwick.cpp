#include "Startwick.h"

#include "ModelDescription.h"

Startwick::Startwick() = default;

Startwick::~Startwick() = default;

bool Startwick::initializeAppInfo(ModelDescription* database)
{
    modelDescription = database;
    return modelDescription != nullptr;
}
