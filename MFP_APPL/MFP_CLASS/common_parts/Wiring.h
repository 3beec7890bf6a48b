#pragma once

// How the application connects the signals of an object made after it
// started (a shared object made on first use, a window made for a job): the
// class keeps one Wiring, offers setWiring() and runs wire(*this) at the end
// of its constructor. The application delegate sets the function at start
// and clears it when it goes; objects made meanwhile are connected as they
// are made, and one that exists already when it is set is connected at
// once. Tests that install nothing get unconnected objects. Main thread only.

#include <functional>
#include <utility>

template <typename T>
class Wiring {
public:
    // `existing`: the object made before, connected now; nullptr for none.
    void set(std::function<void(T&)> wiring, T* existing = nullptr)
    {
        mWiring = std::move(wiring);
        if (existing)
            wire(*existing);
    }
    void wire(T& object) const
    {
        if (mWiring)
            mWiring(object);
    }

private:
    std::function<void(T&)> mWiring;
};
