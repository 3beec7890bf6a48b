#pragma once

// Where a class keeps its shared instance, the object behind `sharedXxx()`
// and `setSharedForTest()`. Each class has one slot, a constinit object in
// its own source file, so the slot needs no start-up code and lives in the
// library of its class. The core's quit sequence empties the slots it owns;
// a slot that holds an object enters the teardown (Teardown.h) in `Stage`,
// so what is left goes while Qt still runs, not with the process.
//
// An object still in its slot when the process ends (exit() called inside
// the event loop, as Qt does when the X server goes away, or an object made
// again after the teardown) is left to the process: the slot has no
// destructor. Destroyed then, it would run after Qt's own globals and
// reach them (the bus's type registry, the accessibility factories).

#include "Teardown.h"

#include <memory>
#include <utility>

template <typename T, TeardownStage Stage = TeardownStage::Windows>
class SharedSlot {
public:
    constexpr SharedSlot() = default;
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    // The object, made as a `Made` on first use.
    template <typename Made = T>
    T& get()
    {
        if (!mObject) {
            mObject = std::make_unique<Made>().release();
            enter();
        }
        return *mObject;
    }
    // The object, or nullptr while there is none.
    T* peek() const { return mObject; }
    // Puts `object` in (nullptr empties the slot); the old object is deleted
    // once the new one is in. Gives the new object.
    T* set(std::unique_ptr<T> object)
    {
        const std::unique_ptr<T> old(std::exchange(mObject, object.release()));
        if (mObject)
            enter();
        return mObject;
    }
    void reset() { const std::unique_ptr<T> old(std::exchange(mObject, nullptr)); }

private:
    void enter()
    {
        Teardown::add(Stage, this, [this] { reset(); });
    }

    // A plain pointer: the slot stays trivially destructible.
    T* mObject = nullptr;
};
