#pragma once

#include "CIBClassArray.h"
#include "CIBArray.h"
#include "CIBNewDelete.h"
#include "CIBProcessFlag.h"
#include "CIBQuadrangle.h"

#include <cstdint>
#include <utility>

class CIBPositionTransducer;
class CIBTransPosition;

// The job kinds; 0 is an empty slot.
enum CIBJobKind : int {
    kJobNone = 0,
    kJobAutoMendpix = 1,
    kJobAutoRedEye = 2,
    kJobManualRedEye = 3,
    kJobAutoSmartSkin = 4,
    kJobManualSmartSkin = 5,
    kJobContrast = 6,
    kJobBrightness = 7,
    kJobSharpness = 8,
    kJobShadeOff = 9,
    kJobRemoveGroundwork = 10,
    kJobRemoveDust = 11,
    kJobAutoFaceSharpness = 12,
    kJobManualFaceSharpness = 13,
    kJobAutoBackLight = 14,
    kJobManualBackLight = 15,
    kJobFaceDetect = 16,
    kJobCMYD = 17,
    kJobNoiseReduction = 18,
    kJobRGBFineTune = 19,
    kJobMonochrome = 20,
    kJobSepia = 21,
    kJobFishEye = 22,
    kJobMiniature = 23,
    kJobBackgroundBlur = 24,
    kJobSoftFocus = 25,
    kJobPinhole = 26,
    kJobSensingForLayout = 27,
};

// One job entry. A nonzero data[23] marks it as fixed: lookups treat it as
// absent, and it can be neither undone nor switched off.
struct CIBParamJobInfo {
    std::int32_t kind = 0;
    std::int32_t level = 0;
    CIBQuadrangle position;      // every corner (-1, -1) by default
    std::int32_t data[24] = {};

    bool isFixed() const { return data[23] != 0; }
};

// The history of one kind, newest first, with the entry in effect.
template <typename T>
class CIBDoublyList {
public:
    struct Element : CIBNewDelete {
        Element* newer = nullptr;
        Element* older = nullptr;
        T value;
    };

    CIBDoublyList() = default;
    ~CIBDoublyList() { RemoveAll(); }
    CIBDoublyList(const CIBDoublyList&) = delete;
    CIBDoublyList& operator=(const CIBDoublyList&) = delete;

    // A copy becomes the new head.
    void push(const T& value)
    {
        Element* element = new Element;
        element->value = value;
        element->older = head;
        if (head)
            head->newer = element;
        else
            tail = element;
        head = element;
        ++count;
    }
    // Drops the head.
    void pop()
    {
        Element* element = head;
        if (!element)
            return;
        head = element->older;
        if (head)
            head->newer = nullptr;
        else
            tail = nullptr;
        if (current == element)
            current = nullptr;
        if (cursor == element)
            cursor = nullptr;
        delete element;
        --count;
    }
    // Drops the entries newer than the current one; all when none is current.
    void deleteDisableJob()
    {
        if (!current) {
            RemoveAll();
            return;
        }
        while (head && head != current)
            pop();
    }
    void RemoveAll()
    {
        while (head)
            pop();
        current = nullptr;
        cursor = nullptr;
    }
    // Exchanges the whole history with another list.
    void Swap(CIBDoublyList& other) noexcept
    {
        std::swap(head, other.head);
        std::swap(tail, other.tail);
        std::swap(count, other.count);
        std::swap(current, other.current);
        std::swap(cursor, other.cursor);
    }

    Element* head = nullptr;
    Element* tail = nullptr;
    std::int32_t count = 0;
    Element* current = nullptr;
    Element* cursor = nullptr;
};

using CIBJobInfoArray = CIBClassArray<CIBParamJobInfo, 256>;

// The jobs of one parameter handle: the entries entered since the last run
// (at most 35, further ones are ignored) and per kind a history with undo and
// redo, translated into flag words through CIBProcessFlag's table. Kinds
// outside 0..27 reach no table or history: lookups answer none, changes do
// nothing.
class CIBJobManager {
public:
    static constexpr int kMaxNewJobs = 35;
    static constexpr int kKinds = CIBProcessFlag::kKinds;

    CIBJobManager();
    ~CIBJobManager();
    CIBJobManager(const CIBJobManager&) = delete;
    CIBJobManager& operator=(const CIBJobManager&) = delete;

    void setNewJobList(const CIBParamJobInfo& info);
    // Only the sensing and make-param words of the kind's row into N.
    void setNewJobList(int kind);
    void reflectNewJobInfo();
    int clearNewJobInfo();

    CIBProcessFlag* getNewJobFlg() { return &newJobFlag; }
    CIBProcessFlag* getJobFlg() { return &jobFlag; }
    void setJobFlag(CIBProcessFlag::JobFlag_t word, int value) { jobFlag.setFlg(word, value); }
    int getNewJobCount() const { return newJobCount; }

    void currentJobBack(int kind);
    void currentJobForward(int kind);
    void JobOn(int kind);
    void JobOff(int kind);
    bool isJobOn(int kind) const;
    bool canBack(int kind) const;
    bool canForward(int kind) const;
    void deleteBeforeCurrentJob(int kind);

    CIBParamJobInfo* getJobList(int kind);
    void getJobList(int kind, CIBJobInfoArray& list);
    // The same entries as getJobList(kind, list), as pointers to their data
    // words where they are stored.
    void getJobDataList(int kind, CIBArray<int*, 256>& list);
    CIBParamJobInfo* getJobStatus(int kind);
    void getJobStatus(int kind, CIBJobInfoArray& list);
    void makeJobInfoArray(CIBJobInfoArray& list);
    void deleteJobList(int kind);

    void resizeJobPosition(CIBPositionTransducer& transducer, int width, int height);
    // The recorded positions of the manual red-eye, smart-skin and
    // face-sharpness jobs and the dust circles follow a turn or crop; pending
    // entries are left alone.
    void transJobInfo(const CIBTransPosition& transform);

    void Init();
    void Reset();
    // Exchanges pending entries, histories and flags with another manager.
    void Swap(CIBJobManager& other) noexcept;

    // The history of a kind, for the run control and tests; null outside the
    // table.
    const CIBDoublyList<CIBParamJobInfo>* history(int kind) const;

private:
    static bool valid(int kind) { return CIBProcessFlag::isTableKind(kind); }
    void clearLateWords(int kind);
    void clearAll(bool keepSensing);

    CIBJobInfoArray newJobs;
    std::int32_t newJobCount = 0;
    CIBProcessFlag newJobFlag;
    CIBDoublyList<CIBParamJobInfo> histories[kKinds];
    CIBProcessFlag jobFlag;
    bool jobOn[kKinds] = {};
};
