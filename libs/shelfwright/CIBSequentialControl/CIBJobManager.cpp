/*
 * Holds the jobs of a parameter handle in two steps: new entries wait in a pending list with their
 * own flag words until a run ends, then either move into the undo history of their kind or are
 * dropped. Undo and redo only move a history's current pointer and adjust flag words; pixels
 * change when the next run compares those words with its cached stages. Lookups try pending
 * entries first, then the current history entry. The constructor's Init gives the pending array
 * its 35 slots, which later calls write by index.
 */
#include "CIBJobManager.h"

#include "CIBPositionTransducer.h"
#include "CIBTransPosition.h"

CIBJobManager::CIBJobManager()
{
    Init();
}

CIBJobManager::~CIBJobManager()
{
    for (auto& list : histories)
        list.RemoveAll();
    newJobs.RemoveAll();
}

// History elements change owner without being copied, so a pointer taken from getJobStatus before
// the swap belongs to the other manager afterwards.
void CIBJobManager::Swap(CIBJobManager& other) noexcept
{
    newJobs.Swap(other.newJobs);
    std::swap(newJobCount, other.newJobCount);
    std::swap(newJobFlag, other.newJobFlag);
    for (int kind = 0; kind < kKinds; ++kind)
        histories[kind].Swap(other.histories[kind]);
    std::swap(jobFlag, other.jobFlag);
    std::swap(jobOn, other.jobOn);
}

void CIBJobManager::setNewJobList(const CIBParamJobInfo& info)
{
    // A full list or an unknown kind drops the entry without a signal; getNewJobCount tells
    // whether it was taken.
    if (newJobCount >= kMaxNewJobs || !valid(info.kind))
        return;
    newJobs.SetAt(newJobCount, info);
    newJobFlag.setUpFlg(info.kind);
    ++newJobCount;
}

void CIBJobManager::setNewJobList(int kind)
{
    newJobFlag.setUpFlg(kind, CIBProcessFlag::kSensing);
    newJobFlag.setUpFlg(kind, CIBProcessFlag::kMakeParam);
}

void CIBJobManager::reflectNewJobInfo()
{
    for (int i = 0; i < newJobCount; ++i) {
        const CIBParamJobInfo entry = newJobs.GetAt(i);
        const int kind = entry.kind;
        if (!valid(kind))
            continue;
        auto& list = histories[kind];
        // Redo entries must go before the push: with A, B, C in the history and A current, B and C
        // are deleted and the new entry follows A. If everything was undone, nothing is current
        // and the history is emptied first.
        list.deleteDisableJob();
        list.push(entry);
        list.current = list.head;
        jobFlag.setUpFlg(kind);
        jobOn[kind] = true;
    }
    newJobCount = 0;
    newJobFlag.clearFlg();
}

// Drops the pending jobs without entering them in a history. Their sensing and make-param bits
// still join the done words, while the three correction words stay as they were.
int CIBJobManager::clearNewJobInfo()
{
    jobFlag.setFlg(CIBProcessFlag::kSensing, jobFlag.orFlg(CIBProcessFlag::kSensing,
        newJobFlag.getFlg(CIBProcessFlag::kSensing)));
    jobFlag.setFlg(CIBProcessFlag::kMakeParam, jobFlag.orFlg(CIBProcessFlag::kMakeParam,
        newJobFlag.getFlg(CIBProcessFlag::kMakeParam)));
    newJobCount = 0;
    newJobFlag.clearFlg();
    return 0;
}

// In these three words no two kinds share a bit, so the change touches this kind alone. The
// sensing and make-param words are left up because kinds do share bits there, such as sensing bit
// 0x1.
void CIBJobManager::clearLateWords(int kind)
{
    jobFlag.setDownFlg(kind, CIBProcessFlag::kCorrect);
    jobFlag.setDownFlg(kind, CIBProcessFlag::kAdjustLate);
    jobFlag.setDownFlg(kind, CIBProcessFlag::kAdjustFast);
}

void CIBJobManager::currentJobBack(int kind)
{
    if (!valid(kind) || !jobOn[kind])
        return;
    auto& list = histories[kind];
    if (!list.current || list.current->value.isFixed())
        return;
    // Moving back past the oldest entry leaves current null but keeps the elements, so
    // currentJobForward can return to them. If an older entry remains, raising the pending flags
    // makes its steps run again with its values; if none does, the kind's correction bits leave
    // the done words.
    list.current = list.current->older;
    if (list.current)
        newJobFlag.setUpFlg(kind);
    else
        clearLateWords(kind);
}

void CIBJobManager::currentJobForward(int kind)
{
    if (!valid(kind) || !jobOn[kind])
        return;
    auto& list = histories[kind];
    if (list.current) {
        if (!list.current->newer)
            return;
        list.current = list.current->newer;
        newJobFlag.setUpFlg(kind);
        return;
    }
    if (!list.tail)
        return;
    // Everything was undone, so redo begins with the oldest entry. jobFlag is raised as well
    // because currentJobBack took the correction bits out of it.
    list.current = list.tail;
    newJobFlag.setUpFlg(kind);
    jobFlag.setUpFlg(kind);
}

void CIBJobManager::JobOn(int kind)
{
    if (!valid(kind) || jobOn[kind] || !histories[kind].head)
        return;
    // JobOff cut the history down to the entry then in effect, so head is the one to restore.
    histories[kind].current = histories[kind].head;
    jobFlag.setUpFlg(kind);
    newJobFlag.setUpFlg(kind);
    jobOn[kind] = true;
}

void CIBJobManager::JobOff(int kind)
{
    if (!valid(kind) || !jobOn[kind])
        return;
    auto& list = histories[kind];
    if (list.tail && list.tail->value.isFixed())
        return;
    // This ends redo for the kind. With no current entry it empties the history, and JobOn then
    // finds nothing to switch on.
    list.deleteDisableJob();
    list.current = nullptr;
    clearLateWords(kind);
    jobOn[kind] = false;
}

bool CIBJobManager::isJobOn(int kind) const
{
    return valid(kind) && jobOn[kind];
}

bool CIBJobManager::canBack(int kind) const
{
    if (!isJobOn(kind))
        return false;
    const auto* current = histories[kind].current;
    return current && !current->value.isFixed();
}

bool CIBJobManager::canForward(int kind) const
{
    if (!isJobOn(kind))
        return false;
    const auto& list = histories[kind];
    return list.current ? list.current->newer != nullptr : list.head != nullptr;
}

// Ends redo without changing the entry in effect; when no entry is current, the whole history
// goes.
void CIBJobManager::deleteBeforeCurrentJob(int kind)
{
    if (valid(kind))
        histories[kind].deleteDisableJob();
}

// The latest pending entry wins over earlier ones and over the history. The pointer leads to the
// stored entry, so writing through it changes the job itself, and it must not be kept across calls
// that remove entries.
CIBParamJobInfo* CIBJobManager::getJobList(int kind)
{
    if (!valid(kind))
        return nullptr;
    for (int i = newJobCount - 1; i >= 0; --i) {
        CIBParamJobInfo& entry = newJobs.ElementAt(i);
        if (entry.kind == kind)
            return &entry;
    }
    auto* current = histories[kind].current;
    if (!current || current->value.isFixed())
        return nullptr;
    return &current->value;
}

// Appends without clearing the list, which makeJobInfoArray needs to gather several kinds. The
// history walk starts at current, so entries that could be redone are left out.
void CIBJobManager::getJobList(int kind, CIBJobInfoArray& list)
{
    if (!valid(kind))
        return;
    for (int i = newJobCount - 1; i >= 0; --i) {
        const CIBParamJobInfo& entry = newJobs.ElementAt(i);
        if (entry.kind == kind)
            list.InsertAt(list.GetCount(), entry);
    }
    for (auto* element = histories[kind].current; element; element = element->older) {
        if (!element->value.isFixed())
            list.InsertAt(list.GetCount(), element->value);
    }
}

void CIBJobManager::getJobDataList(int kind, CIBArray<int*, 256>& list)
{
    if (!valid(kind))
        return;
    for (int i = newJobCount - 1; i >= 0; --i) {
        CIBParamJobInfo& entry = newJobs.ElementAt(i);
        if (entry.kind == kind)
            list.InsertAt(list.GetSize(), entry.data);
    }
    for (auto* element = histories[kind].current; element; element = element->older) {
        if (!element->value.isFixed())
            list.InsertAt(list.GetSize(), element->value.data);
    }
}

// Looks at the history alone and, unlike getJobList, returns fixed entries too.
CIBParamJobInfo* CIBJobManager::getJobStatus(int kind)
{
    if (!valid(kind) || !histories[kind].current)
        return nullptr;
    return &histories[kind].current->value;
}

void CIBJobManager::getJobStatus(int kind, CIBJobInfoArray& list)
{
    if (!valid(kind))
        return;
    for (auto* element = histories[kind].current; element; element = element->older)
        list.InsertAt(list.GetCount(), element->value);
}

void CIBJobManager::makeJobInfoArray(CIBJobInfoArray& list)
{
    for (int kind = 0; kind < kKinds; ++kind) {
        // A kind that is switched off is skipped even when it has a pending entry.
        if (jobOn[kind])
            getJobList(kind, list);
    }
}

void CIBJobManager::deleteJobList(int kind)
{
    if (!valid(kind))
        return;
    for (int i = 0; i < newJobCount; ++i) {
        if (newJobs.ElementAt(i).kind != kind)
            continue;
        // One call takes out one entry, the earliest of the kind; later ones move down a slot.
        newJobs.RemoveAt(i);
        newJobs.InsertAt(newJobs.GetCount(), CIBParamJobInfo{});   // keep the 35 slots
        --newJobCount;
        newJobFlag.setDownFlg(kind);
        return;
    }
}

void CIBJobManager::resizeJobPosition(CIBPositionTransducer& transducer, int width, int height)
{
    for (int i = 0; i < newJobCount; ++i) {
        CIBParamJobInfo& entry = newJobs.ElementAt(i);
        transducer.resizeQuadrangle(entry.position, width, height);
        // The level of a dust job is a radius, as transJobInfo uses it, so it has to scale with
        // the position.
        if (entry.kind == kJobRemoveDust)
            transducer.resizeLevel(entry.level, width);
    }
    for (int kind = 1; kind < kKinds; ++kind) {
        // Starting at head instead of current takes in undone entries, so they still fit the
        // picture when redone.
        for (auto* element = histories[kind].head; element; element = element->older) {
            transducer.resizeQuadrangle(element->value.position, width, height);
            if (kind == kJobRemoveDust)
                transducer.resizeLevel(element->value.level, width);
        }
    }
}

void CIBJobManager::transJobInfo(const CIBTransPosition& transform)
{
    for (auto* element = histories[kJobManualRedEye].head; element; element = element->older) {
        CIBQuadrangle& q = element->value.position;
        // Corners 0 and 3 serve as the top left and bottom right of a rectangle; corners 1 and 2
        // are not touched.
        CIBRect rect{q.corners[0].x, q.corners[0].y, q.corners[3].x, q.corners[3].y};
        transform.transPosition(rect);
        q.corners[0] = {rect.left, rect.top};
        q.corners[3] = {rect.right, rect.bottom};
    }
    for (int kind : {int(kJobManualFaceSharpness), int(kJobManualBackLight), int(kJobManualSmartSkin)}) {
        for (auto* element = histories[kind].head; element; element = element->older)
            transform.transPosition(element->value.position);
    }
    for (auto* element = histories[kJobRemoveDust].head; element; element = element->older) {
        CIBCircle circle{element->value.position.corners[0], element->value.level};
        transform.transPosition(circle);
        element->value.position.corners[0] = circle.center;
        element->value.level = circle.radius;
    }
}

void CIBJobManager::clearAll(bool keepSensing)
{
    // clearFlg wipes all five words, so the sensing word is saved first.
    const int sensing = jobFlag.getFlg(CIBProcessFlag::kSensing);
    jobFlag.clearFlg();
    if (keepSensing)
        jobFlag.setFlg(CIBProcessFlag::kSensing, sensing);
    for (int kind = 0; kind < kKinds; ++kind) {
        histories[kind].RemoveAll();
        jobOn[kind] = false;
    }
    newJobs.Create(kMaxNewJobs);
    newJobCount = 0;
    newJobFlag.clearFlg();
}

void CIBJobManager::Init()
{
    clearAll(false);
}

void CIBJobManager::Reset()
{
    // With the sensing word kept, the next run can skip sensing steps already done.
    clearAll(true);
}

const CIBDoublyList<CIBParamJobInfo>* CIBJobManager::history(int kind) const
{
    return valid(kind) ? &histories[kind] : nullptr;
}
