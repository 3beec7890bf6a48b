#pragma once

// The co-application launcher: which applications the current model works
// with, and starting them. The core makes one object at start, once the
// model database is open, and deletes it at quit. For now it only takes
// note of the model database; launching comes later. Main thread only.

class ModelDescription;

class Startwick {
public:
    Startwick();
    ~Startwick();
    Startwick(const Startwick&) = delete;
    Startwick& operator=(const Startwick&) = delete;

    // Reads what the model database says about the applications of the
    // current printer. False without a model database.
    bool initializeAppInfo(ModelDescription* modelDescription);

private:
    ModelDescription* modelDescription = nullptr;
};
