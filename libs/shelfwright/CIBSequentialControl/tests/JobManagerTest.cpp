// The job manager: pending entries, histories with undo and redo, switching
// on and off, and the flag words the run control reads.

#include "CIBJobManager.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

using Words = std::array<int, 5>;

// Reads the five flag words by index into an array, so a test can compare them all at once and a
// stray bit in any word shows. Index 0 is the sensing word.
Words words(const CIBProcessFlag& flag)
{
    Words out{};
    for (int w = 0; w < 5; ++w)
        out[w] = flag.getFlg(CIBProcessFlag::JobFlag_t(w));
    return out;
}

// The level serves the tests as a label: it tells entries of the same kind apart when a lookup
// returns one of them.
CIBParamJobInfo entry(int kind, int level = 0)
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    return info;
}

// Records the pending entries as a full run does.
void run(CIBJobManager& jobs)
{
    jobs.reflectNewJobInfo();
}

TEST(JobFlags, FaceDetectionOnAFreshManagerAsksForFaceSensingOnly)
{
    CIBJobManager jobs;
    jobs.setNewJobList(entry(kJobFaceDetect));
    EXPECT_EQ(words(*jobs.getNewJobFlg()), (Words{1, 0, 0, 0, 0}));
    jobs.clearNewJobInfo();   // the sensing-only run drops the entry
    // The two flag sets part here: dropping the pending entry empties the new-job words, but the
    // manager's own words keep the sensing bit. The entry never reached a history, so the job
    // doesn't count as on.
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{1, 0, 0, 0, 0}));
    EXPECT_EQ(words(*jobs.getNewJobFlg()), (Words{0, 0, 0, 0, 0}));
    EXPECT_EQ(jobs.getNewJobCount(), 0);
    EXPECT_FALSE(jobs.isJobOn(kJobFaceDetect));
}

TEST(JobFlags, TableRowsAndWordOperations)
{
    CIBProcessFlag flag;
    flag.setUpFlg(kJobAutoMendpix);
    EXPECT_EQ(words(flag), (Words{0x47, 0x601, 0x1, 0, 0}));
    // Setting a row adds its bits to those already there, 0x47 becoming 0x3C7. Taking the first
    // row down then leaves 0x380 and clears the other words it had set.
    flag.setUpFlg(kJobSensingForLayout, CIBProcessFlag::kSensing);
    EXPECT_EQ(flag.getFlg(CIBProcessFlag::kSensing), 0x3C7);
    flag.setDownFlg(kJobAutoMendpix);
    EXPECT_EQ(words(flag), (Words{0x380, 0, 0, 0, 0}));
    EXPECT_TRUE(flag.isSetUpFlg(kJobSensingForLayout, CIBProcessFlag::kSensing));
    EXPECT_FALSE(flag.isSetUpFlg(kJobFaceDetect, CIBProcessFlag::kSensing));
    EXPECT_EQ(flag.andFlg(CIBProcessFlag::kSensing, 0x180), 0x180);
    CIBProcessFlag other;
    other.setUpFlg(kJobContrast);
    // Both operators work word by word. The two operands share no bit in any word, so the AND is
    // zero throughout.
    EXPECT_EQ(words(flag | other), (Words{0x380, 0x100, 0, 0, 0x200}));
    EXPECT_EQ(words(flag & other), (Words{0, 0, 0, 0, 0}));
}

TEST(PendingJobs, The36thEntryIsIgnored)
{
    CIBJobManager jobs;
    // 35 entries fill the pending list. The next one is dropped whole: no count, no lookup and no
    // flag, so a run isn't asked for work that has no entry behind it.
    for (int i = 0; i < 35; ++i)
        jobs.setNewJobList(entry(kJobSharpness, i));
    jobs.setNewJobList(entry(kJobContrast, 99));
    EXPECT_EQ(jobs.getNewJobCount(), 35);
    EXPECT_EQ(jobs.getJobList(kJobContrast), nullptr);
    EXPECT_EQ(jobs.getNewJobFlg()->getFlg(CIBProcessFlag::kAdjustFast), 0);
    EXPECT_EQ(jobs.getJobList(kJobSharpness)->level, 34);   // the last pending one
}

TEST(History, TwoContrastEntriesUndoUndoRedo)
{
    CIBJobManager jobs;
    jobs.setNewJobList(entry(kJobContrast, 10));
    run(jobs);
    jobs.setNewJobList(entry(kJobContrast, 20));
    run(jobs);
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{0, 0x100, 0, 0, 0x200}));

    // Undo steps from level 20 to level 10 and raises the new-job words again, so the next run
    // redoes the contrast work. The oldest entry can still be undone, which leads to a state with
    // no entry at all.
    jobs.currentJobBack(kJobContrast);
    EXPECT_EQ(jobs.getJobList(kJobContrast)->level, 10);
    EXPECT_EQ(words(*jobs.getNewJobFlg()), (Words{0, 0x100, 0, 0, 0x200}));
    EXPECT_TRUE(jobs.canBack(kJobContrast));
    EXPECT_TRUE(jobs.canForward(kJobContrast));

    // Clears the words raised by the first undo, so they don't carry over into the second.
    jobs.clearNewJobInfo();
    jobs.currentJobBack(kJobContrast);
    EXPECT_EQ(jobs.getJobList(kJobContrast), nullptr);
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{0, 0x100, 0, 0, 0}));   // 0x200 leaves D[4]
    EXPECT_FALSE(jobs.canBack(kJobContrast));
    jobs.currentJobBack(kJobContrast);   // nothing left to undo
    EXPECT_EQ(jobs.getJobList(kJobContrast), nullptr);

    // Redo also works from before the oldest entry: it returns to level 10 first and only then to
    // 20.
    jobs.currentJobForward(kJobContrast);
    EXPECT_EQ(jobs.getJobList(kJobContrast)->level, 10);   // the oldest again
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{0, 0x100, 0, 0, 0x200}));
    jobs.currentJobForward(kJobContrast);
    EXPECT_EQ(jobs.getJobList(kJobContrast)->level, 20);
    EXPECT_FALSE(jobs.canForward(kJobContrast));
}

TEST(History, AnEntryAfterAnUndoDropsTheRedo)
{
    CIBJobManager jobs;
    jobs.setNewJobList(entry(kJobSharpness, 1));
    run(jobs);
    jobs.setNewJobList(entry(kJobSharpness, 2));
    run(jobs);
    jobs.currentJobBack(kJobSharpness);
    // The undo left level 1 current with 2 still to redo. Recording 3 replaces 2, so the history
    // holds 1 and 3 and the redo below changes nothing.
    jobs.setNewJobList(entry(kJobSharpness, 3));
    run(jobs);
    EXPECT_EQ(jobs.history(kJobSharpness)->count, 2);
    EXPECT_FALSE(jobs.canForward(kJobSharpness));
    jobs.currentJobForward(kJobSharpness);
    EXPECT_EQ(jobs.getJobList(kJobSharpness)->level, 3);
    jobs.currentJobBack(kJobSharpness);
    EXPECT_EQ(jobs.getJobList(kJobSharpness)->level, 1);
}

TEST(History, OffKeepsTheCurrentEntryForOnAndDropsNewerOnes)
{
    CIBJobManager jobs;
    for (int level : {1, 2, 3}) {
        jobs.setNewJobList(entry(kJobShadeOff, level));
        run(jobs);
    }
    jobs.currentJobBack(kJobShadeOff);
    // The history is 1, 2, 3 with 2 current after the undo. Switching off drops 3 but remembers 2,
    // which is why JobOn brings back level 2 with a count of 2.
    jobs.JobOff(kJobShadeOff);
    EXPECT_FALSE(jobs.isJobOn(kJobShadeOff));
    EXPECT_EQ(jobs.getJobList(kJobShadeOff), nullptr);
    EXPECT_EQ(jobs.getJobFlg()->getFlg(CIBProcessFlag::kAdjustLate), 0);
    // Redo doesn't switch a job back on; only JobOn does that here.
    jobs.currentJobForward(kJobShadeOff);   // off: nothing
    EXPECT_EQ(jobs.getJobList(kJobShadeOff), nullptr);
    jobs.JobOn(kJobShadeOff);
    EXPECT_EQ(jobs.getJobList(kJobShadeOff)->level, 2);
    EXPECT_EQ(jobs.history(kJobShadeOff)->count, 2);

    // Undone past the oldest and switched off: nothing left to switch on.
    jobs.currentJobBack(kJobShadeOff);
    // From level 2 the first undo reaches 1 and this one goes past it, so no entry is current when
    // the job is switched off.
    jobs.currentJobBack(kJobShadeOff);
    jobs.JobOff(kJobShadeOff);
    jobs.JobOn(kJobShadeOff);
    EXPECT_FALSE(jobs.isJobOn(kJobShadeOff));
}

TEST(History, ResetKeepsTheSensingWordOnly)
{
    CIBJobManager jobs;
    jobs.setNewJobList(entry(kJobAutoMendpix));
    run(jobs);
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{0x47, 0x601, 0x1, 0, 0}));
    // Reset empties the histories and clears words 1 to 4, but 0x47 stays in the sensing word.
    // Init, further down, clears that one too.
    jobs.Reset();
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{0x47, 0, 0, 0, 0}));
    EXPECT_FALSE(jobs.isJobOn(kJobAutoMendpix));
    EXPECT_EQ(jobs.getJobList(kJobAutoMendpix), nullptr);
    jobs.Init();
    EXPECT_EQ(words(*jobs.getJobFlg()), (Words{0, 0, 0, 0, 0}));
}

TEST(History, FixedEntryIsSeenByStatusButNotByLookupsAndStaysPut)
{
    CIBJobManager jobs;
    CIBParamJobInfo fixed = entry(kJobBrightness, 7);
    // This value makes the entry a fixed one. It has to be set before the entry is queued.
    fixed.data[23] = 1;
    jobs.setNewJobList(fixed);
    run(jobs);
    ASSERT_NE(jobs.getJobStatus(kJobBrightness), nullptr);
    EXPECT_EQ(jobs.getJobStatus(kJobBrightness)->level, 7);
    // Both forms of getJobList pass over a fixed entry, while both forms of getJobStatus report
    // it. Code that needs to know whether such a job is in force has to ask for the status.
    EXPECT_EQ(jobs.getJobList(kJobBrightness), nullptr);
    CIBJobInfoArray listed;
    jobs.getJobList(kJobBrightness, listed);
    EXPECT_EQ(listed.GetCount(), 0);
    CIBJobInfoArray status;
    jobs.getJobStatus(kJobBrightness, status);
    EXPECT_EQ(status.GetCount(), 1);

    // Neither undo nor switching off moves a fixed entry: the job stays on with level 7.
    EXPECT_FALSE(jobs.canBack(kJobBrightness));
    jobs.currentJobBack(kJobBrightness);
    jobs.JobOff(kJobBrightness);
    EXPECT_TRUE(jobs.isJobOn(kJobBrightness));
    EXPECT_EQ(jobs.getJobStatus(kJobBrightness)->level, 7);
}

TEST(History, ListsRunFromPendingToOldestAndDeleteDropsThePendingEntry)
{
    CIBJobManager jobs;
    // Level 1 is recorded, then 2 and 3 are left pending with a sepia entry between them. The list
    // skips the sepia and runs newest first: 3, 2, 1.
    jobs.setNewJobList(entry(kJobMonochrome, 1));
    run(jobs);
    jobs.setNewJobList(entry(kJobMonochrome, 2));
    jobs.setNewJobList(entry(kJobSepia, 5));
    jobs.setNewJobList(entry(kJobMonochrome, 3));
    CIBJobInfoArray list;
    jobs.getJobList(kJobMonochrome, list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0].level, 3);
    EXPECT_EQ(list[1].level, 2);
    EXPECT_EQ(list[2].level, 1);

    CIBArray<int*, 256> data;
    jobs.getJobDataList(kJobMonochrome, data);
    ASSERT_EQ(data.GetSize(), 3);
    // The addresses are compared and not the values: the list hands out pointers into the
    // manager's own entries, so writing through one changes the entry itself.
    EXPECT_EQ(data[0], jobs.getJobList(kJobMonochrome)->data);

    // One call removes one pending entry, and it is the older one: 2 goes, while 3 and the sepia
    // entry stay.
    jobs.deleteJobList(kJobMonochrome);
    EXPECT_EQ(jobs.getNewJobCount(), 2);
    EXPECT_EQ(jobs.getJobList(kJobMonochrome)->level, 3);
    EXPECT_EQ(jobs.getJobList(kJobSepia)->level, 5);
    EXPECT_EQ(jobs.getNewJobFlg()->getFlg(CIBProcessFlag::kAdjustLate), 0x100);

    CIBJobInfoArray all;
    jobs.makeJobInfoArray(all);
    // The pending sepia entry isn't listed, as sepia was never recorded and so isn't on.
    EXPECT_EQ(all.GetCount(), 2);   // monochrome is on: pending 3 and recorded 1
}

// Runs the test below once for each kind in the list at the end, on both sides of the table and
// out to the limits of int, where arithmetic on an unchecked kind would overflow.
class KindOutsideTable : public ::testing::TestWithParam<int> {};

TEST_P(KindOutsideTable, ReachesNoTableOrHistory)
{
    const int kind = GetParam();
    CIBJobManager jobs;
    // Both ways of queueing are tried, with a full entry and with a bare kind; each has to turn
    // the kind away before it sets a flag.
    jobs.setNewJobList(entry(kind, 4));
    jobs.setNewJobList(kind);
    EXPECT_EQ(jobs.getNewJobCount(), 0);
    EXPECT_EQ(words(*jobs.getNewJobFlg()), (Words{0, 0, 0, 0, 0}));
    // With nothing pending this has nothing to record. The calls after it change state by kind,
    // and each has to return without indexing a table by it.
    jobs.reflectNewJobInfo();
    jobs.JobOn(kind);
    jobs.JobOff(kind);
    jobs.currentJobBack(kind);
    jobs.currentJobForward(kind);
    jobs.deleteJobList(kind);
    jobs.deleteBeforeCurrentJob(kind);
    EXPECT_FALSE(jobs.isJobOn(kind));
    EXPECT_FALSE(jobs.canBack(kind));
    EXPECT_FALSE(jobs.canForward(kind));
    EXPECT_EQ(jobs.getJobList(kind), nullptr);
    EXPECT_EQ(jobs.getJobStatus(kind), nullptr);
    EXPECT_EQ(jobs.history(kind), nullptr);
    CIBJobInfoArray list;
    // The same array goes through both calls, so one check at the end shows that neither added an
    // entry.
    jobs.getJobList(kind, list);
    jobs.getJobStatus(kind, list);
    EXPECT_EQ(list.GetCount(), 0);
    CIBProcessFlag flag;
    // The flag class is called without the manager, so it has to check the range itself.
    flag.setUpFlg(kind);
    EXPECT_FALSE(flag.isSetUpFlg(kind, CIBProcessFlag::kSensing));
    EXPECT_EQ(words(flag), (Words{0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Jobs, KindOutsideTable, ::testing::Values(-1, 28, 1000, INT_MAX, INT_MIN),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the sign is spelled out.
        // The value is widened before it is negated, because -INT_MIN doesn't fit in an int; it
        // becomes minus2147483648.
        return info.param < 0 ? "minus" + std::to_string(-static_cast<long long>(info.param))
                              : "kind" + std::to_string(info.param);
    });

} // namespace
