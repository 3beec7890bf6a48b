/*
 * Keeps one process-wide list of release functions in the order they were entered, and run()
 * empties it stage by stage. A release may itself add or remove entries, so run() searches the
 * list afresh after each one.
 */
#include "Teardown.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

struct TeardownEntry {
    TeardownStage stage;
    const void* key;
    std::function<void()> release;
};

// Never destroyed: an object of the process's static storage may still
// enter or leave while the process ends.
std::vector<TeardownEntry>& entries()
{
    static auto* list = new std::vector<TeardownEntry>;
    return *list;
}

// A destructor that makes its own object again would otherwise never end.
constexpr int kMostReleases = 10'000;

} // namespace

void Teardown::add(TeardownStage stage, const void* key, std::function<void()> release)
{
    std::vector<TeardownEntry>& list = entries();
    if (std::ranges::any_of(list, [key](const TeardownEntry& entry) { return entry.key == key; }))
        return;
    list.push_back({stage, key, std::move(release)});
}

void Teardown::remove(const void* key)
{
    std::erase_if(entries(), [key](const TeardownEntry& entry) { return entry.key == key; });
}

void Teardown::run()
{
    std::vector<TeardownEntry>& list = entries();
    int released = 0;
    for (const TeardownStage stage :
         {TeardownStage::Windows, TeardownStage::Observers, TeardownStage::Registries, TeardownStage::Bus}) {
        for (;;) {
            // Searching from the back finds the newest entry. The <= also picks up an entry of an
            // earlier stage that was added after its turn.
            const auto due = std::find_if(list.rbegin(), list.rend(),
                [stage](const TeardownEntry& entry) { return entry.stage <= stage; });
            if (due == list.rend())
                break;
            if (++released > kMostReleases) {
                qWarning("teardown: shared objects keep making each other again; the rest go with the process");
                return;
            }
            // Take the function out and erase the entry before the call: the call may change the
            // list, which would invalidate `due`, and add() would ignore the same key while the
            // old entry stood.
            const std::function<void()> release = std::move(due->release);
            list.erase(std::next(due).base());
            release();
        }
    }
}
