#pragma once

// The bridge to the outside image-fix framework. The framework is not part
// of this system yet: no run is ever active, and a request to start one is
// refused. Tests and the bridge's own issue replace the object with
// setSharedForTest. Main thread only.

#include <QString>

#include <memory>

class MendpixControler {
public:
    static MendpixControler& sharedMendpixControler();
    static void setSharedForTest(std::unique_ptr<MendpixControler> controller);

    virtual ~MendpixControler();

    // Starts an image-fix run: true for the checked pictures of the current
    // list, false for the highlighted or selected ones. False when no run
    // started.
    virtual bool mendpixAction(bool task);
    // True while a run is active.
    virtual bool isColorCorrectProcessed() const;
};
