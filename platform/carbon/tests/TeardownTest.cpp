#include "SharedSlot.h"
#include "Teardown.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// The teardown is the process's own: each case starts with it run empty.
class TeardownOrder : public ::testing::Test {
protected:
    void SetUp() override { Teardown::run(); }
    void TearDown() override { Teardown::run(); }

    void enter(TeardownStage stage, const char* name)
    {
        Teardown::add(stage, name, [this, name] { log << QString::fromLatin1(name); });
    }
    QStringList log;
};

// Whatever order they were made in, the windows go first, then the
// observers, the registries and the bus; of a stage the newest goes first.
TEST_F(TeardownOrder, StagesInTheirOrderAndTheNewestOfAStageFirst)
{
    enter(TeardownStage::Bus, "bus");
    enter(TeardownStage::Registries, "registry");
    enter(TeardownStage::Windows, "main window");
    enter(TeardownStage::Observers, "watcher");
    enter(TeardownStage::Windows, "dialog");
    Teardown::run();
    EXPECT_EQ(log, (QStringList{QStringLiteral("dialog"), QStringLiteral("main window"), QStringLiteral("watcher"),
                                QStringLiteral("registry"), QStringLiteral("bus")}));
    log.clear();
    Teardown::run();
    EXPECT_TRUE(log.isEmpty()) << "each entry runs once";
}

// A destructor that makes a shared object again: a window made while the
// registries go is let go of at once, an observer made while the windows go
// waits for its own turn.
TEST_F(TeardownOrder, WhatARunMakesGoesInItsStagesTurn)
{
    Teardown::add(TeardownStage::Windows, "window", [this] {
        log << QStringLiteral("window");
        enter(TeardownStage::Observers, "late watcher");
    });
    enter(TeardownStage::Observers, "watcher");
    Teardown::add(TeardownStage::Registries, "registry", [this] {
        log << QStringLiteral("registry");
        enter(TeardownStage::Windows, "late window");
    });
    enter(TeardownStage::Bus, "bus");
    Teardown::run();
    EXPECT_EQ(log, (QStringList{QStringLiteral("window"), QStringLiteral("late watcher"), QStringLiteral("watcher"),
                                QStringLiteral("registry"), QStringLiteral("late window"), QStringLiteral("bus")}));
}

TEST_F(TeardownOrder, AKeyEntersOnceAndCanLeave)
{
    enter(TeardownStage::Windows, "window");
    Teardown::add(TeardownStage::Bus, "window", [this] { log << QStringLiteral("second entry"); });
    enter(TeardownStage::Windows, "gone first");
    Teardown::remove("gone first");
    Teardown::run();
    EXPECT_EQ(log, QStringList{QStringLiteral("window")});
}

TEST_F(TeardownOrder, ADestructorThatAlwaysMakesItsObjectAgainStillEnds)
{
    struct Again {
        void enter()
        {
            Teardown::add(TeardownStage::Windows, this, [this] {
                ++runs;
                enter();
            });
        }
        int runs = 0;
    } again;
    again.enter();
    Teardown::run();
    EXPECT_GT(again.runs, 1);
    Teardown::remove(&again);
}

// A shared object enters when its slot is filled, and the teardown empties
// the slot; one made again later enters again.
TEST_F(TeardownOrder, ASharedSlotIsEmptiedByTheTeardown)
{
    struct Shared {
        ~Shared() { ++*destroyed; }
        int* destroyed = nullptr;
    };
    static SharedSlot<Shared> slot;
    int destroyed = 0;
    slot.get().destroyed = &destroyed;
    Teardown::run();
    EXPECT_EQ(slot.peek(), nullptr);
    EXPECT_EQ(destroyed, 1);
    slot.set(std::make_unique<Shared>())->destroyed = &destroyed;
    Teardown::run();
    EXPECT_EQ(slot.peek(), nullptr);
    EXPECT_EQ(destroyed, 2);
}

// What is still in a slot when the process ends (Qt calls exit() from the
// event loop when the X server goes away; an object made again after the
// teardown) is never destroyed with the process, after Qt's own globals.
bool processEnding = false;

struct LeftToTheProcess {
    ~LeftToTheProcess()
    {
        if (processEnding)
            std::_Exit(3);
    }
};

constinit SharedSlot<LeftToTheProcess> leftSlot;

TEST(SharedSlotAtTheEnd, AnObjectLeftInItsSlotIsNotDestroyedWithTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"exit inside the event loop", [] { leftSlot.get(); }},
        {"made again after the teardown", [] {
             leftSlot.get();
             Teardown::run();
             leftSlot.get();
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                c.fill();
                processEnding = true;
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}

} // namespace
