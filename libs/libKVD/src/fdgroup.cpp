// Grouping of accepted windows into faces: equivalence classes by a same-face
// test, class averages, two suppression passes between overlapping groups and
// the final drop of lone windows. Works in place in working-image coordinates.

#include "fd_p.h"

#include <cstring>
#include <initializer_list>

// Turns a list of accepted windows into one record per face. fdGroupFace has FDArray_Partition
// label the windows, with ifdIsSameFace as the pairwise test, and sums each class into an
// FDFaceGroup. The sums are averaged and the angles normalised before overlaps are compared, since
// the suppression passes read mean boxes and angles in 0..359. Suppression sets the removed flag
// and can pass a loser's count to the winner; the last step judges groups by those grown counts,
// and the survivors replace the windows in the caller's array.
#define FD_SOURCE_UNIT "fdgroup"

namespace {

// The fields up to score must match FDFaceCandidate in order and size: a candidate is copied over
// the start of the record, and the record is later appended to the candidate array. The rest
// relies on the allocator's zero fill, and count == 0 marks a class that has no member yet.
struct FDFaceGroup {
    std::int32_t x, y, width, height, code, angle, score;
    std::int32_t count;
    std::int32_t removed;
    std::int32_t votes[5];
};

struct PartitionNode {
    PartitionNode* parent;
    const void* element;
    std::int32_t rank;
};

PartitionNode* findRoot(PartitionNode* node)
{
    while (node->parent)
        node = node->parent;
    return node;
}

// Points the nodes on the path straight at root, so later findRoot calls walk fewer links. The old
// parent is saved first because its link is overwritten.
void compress(PartitionNode* node, PartitionNode* root)
{
    while (node->parent) {
        PartitionNode* next = node->parent;
        node->parent = root;
        node = next;
    }
}

int voteSlot(int code)
{
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 4;
    }
}

constexpr int kVoteCodes[5] = {1, 2, 4, 8, 16};

// Nearest quarter turn for an angle in 0..359: 315..359 and 0..44 give 0, 135..224 give 2.
int quarter(int angle)
{
    return angle >= 315 ? 0 : (angle + 45) / 90;
}

int deviation(int angle)
{
    return angle <= 180 ? angle : 360 - angle;
}

// Whether group j gives way to group i in the second suppression pass.
bool removedInPassOne(const FDFaceGroup& i, const FDFaceGroup& j)
{
    const int qi = quarter(i.angle);
    const int qj = quarter(j.angle);
    // An upside-down group must win on both count and score to displace an upright one, while an
    // upright one needs no more than a tie on either. The two conditions are exact opposites, so
    // for given counts and scores the same group gives way whichever is visited first.
    if (qi == 2 && qj == 0)
        return i.count > j.count && i.score > j.score;
    if (qi == 0 && qj == 2)
        return i.count >= j.count || i.score >= j.score;
    if (i.count != j.count)
        return i.count > j.count;
    if (i.score != j.score)
        return i.score > j.score;
    if (i.code != j.code)
        return i.code < j.code;
    if (deviation(i.angle) != deviation(j.angle))
        return deviation(i.angle) < deviation(j.angle);
    return i.angle <= j.angle;
}

} // namespace

namespace EXCLUSIVE_USE_KVDAPP {

// Union by rank over all ordered pairs. Classes are transitive: if A matches B and B matches C,
// all three share a label even when A and C fail the test.
int FDArray_Partition(const FDArray* array, int* labels, int* classCount, int (*isEqual)(const void*, const void*))
{
    const int n = FDArray_GetCount(array);
    *classCount = 0;
    if (n == 0)
        return 0;
    PartitionNode* nodes = nullptr;
    if (fdMalloc(reinterpret_cast<void**>(&nodes), sizeof(PartitionNode) * std::size_t(n)) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    for (int i = 0; i < n; ++i)
        nodes[i] = {nullptr, FDArray_GetAt(array, i), 0};
    for (int i = 0; i < n; ++i) {
        PartitionNode* root = findRoot(&nodes[i]);
        for (int j = 0; j < n; ++j) {
            if (j == i || !isEqual(nodes[i].element, nodes[j].element))
                continue;
            PartitionNode* root2 = findRoot(&nodes[j]);
            if (root2 != root) {
                if (root->rank > root2->rank) {
                    root2->parent = root;
                } else {
                    root->parent = root2;
                    if (root->rank == root2->rank)
                        ++root2->rank;
                    root = root2;
                }
                compress(&nodes[j], root);
                compress(&nodes[i], root);
            }
        }
    }
    // Class numbers in the order of each class's first element; a root's rank
    // slot is free again and holds its number plus one.
    int classes = 0;
    for (int i = 0; i < n; ++i) {
        PartitionNode* root = findRoot(&nodes[i]);
        // A negative rank marks a root as already numbered: the first class stores -1 and yields
        // label 0, the second stores -2 and yields label 1.
        if (root->rank >= 0)
            root->rank = -(++classes);
        labels[i] = -root->rank - 1;
    }
    *classCount = classes;
    fdFree(reinterpret_cast<void**>(&nodes));
    return 0;
}

} // namespace EXCLUSIVE_USE_KVDAPP

extern "C" {

int ifdIsSameFace(const void* first, const void* second)
{
    const auto* a = static_cast<const FDFaceCandidate*>(first);
    const auto* b = static_cast<const FDFaceCandidate*>(second);
    const int codes = a->code | b->code;
    if (a->code != b->code && codes != 10 && codes != 20)
        return 0;
    // Difference around the circle: 350 and 10 give d = 340, and 360 - 340 = 20 passes.
    const int d = fdAbs(a->angle - b->angle) % 360;
    if (fdMin(d, 360 - d) > 30)
        return 0;
    const long long m = fdMax(a->width, b->width);
    // About 0.30 of the larger width. For a width of 100 the positions may differ by 29 on each
    // axis, and the size test below accepts a smaller width down to 66.
    const long long reach = m * 1228 / 4096;
    if (fdAbs(b->x - a->x) > reach || fdAbs(b->y - a->y) > reach)
        return 0;
    return m - fdMin(a->width, b->width) <= m * 1433 / 4096 ? 1 : 0;
}

int fdGroupFace(FDArray* faces)
{
    const int n = FDArray_GetCount(faces);
    if (n == 0)
        return 0;
    int* labels = nullptr;
    FDFaceGroup* groups = nullptr;
    int classes = 0;
    if (fdMalloc(reinterpret_cast<void**>(&labels), sizeof(int) * std::size_t(n)) != 0
        || EXCLUSIVE_USE_KVDAPP::FDArray_Partition(faces, labels, &classes, ifdIsSameFace) != 0
        || fdMalloc(reinterpret_cast<void**>(&groups), sizeof(FDFaceGroup) * std::size_t(classes + 1)) != 0) {
        fdFree(reinterpret_cast<void**>(&labels));
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }

    for (int i = 0; i < n; ++i) {
        const auto* c = static_cast<const FDFaceCandidate*>(FDArray_GetAt(faces, i));
        FDFaceGroup& g = groups[labels[i]];
        const int a = ((c->angle + 3600) % 360 + 360) % 360;
        if (g.count == 0) {
            // The first member sets the group and casts no vote.
            std::memcpy(&g, c, sizeof(FDFaceCandidate));
            // Kept in 181..540 so that members on both sides of 0 average correctly: 350 followed
            // by 10 is summed as 350 + 370 = 720, whose mean 360 becomes 0 below.
            g.angle = a > 180 ? a : a + 360;
            g.count = 1;
            continue;
        }
        g.x += c->x;
        g.y += c->y;
        g.width += c->width;
        g.height += c->height;
        ++g.votes[voteSlot(c->code)];
        const int mean = g.angle / g.count;
        g.angle += fdAbs(a - mean) < fdAbs(a + 360 - mean) ? a : a + 360;
        if (c->score > g.score) {
            g.score = c->score;
            g.code = c->code;
        }
        int best = 0;
        for (int v = 1; v < 5; ++v)
            if (g.votes[v] > g.votes[best])
                best = v;
        g.code = kVoteCodes[best];
        ++g.count;
    }

    for (int i = 0; i < classes; ++i) {
        FDFaceGroup& g = groups[i];
        const int count = g.count;
        if (count > 1) {
            // Mean rounded to nearest for sums that are not negative: 7 over 2 members gives (2 +
            // 14) / 4 = 4. The score is left out and stays the highest among the members.
            for (std::int32_t* field : {&g.x, &g.y, &g.width, &g.height, &g.angle})
                *field = (count + 2 * *field) / (2 * count);
        }
        g.angle = ((g.angle + 3600) % 360 + 360) % 360;
    }

    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < classes; ++i) {
            FDFaceGroup& gi = groups[i];
            if (gi.removed || (pass == 0 && gi.code != 1))
                continue;
            for (int j = 0; j < classes; ++j) {
                FDFaceGroup& gj = groups[j];
                if (j == i || gj.removed)
                    continue;
                const int dx = fdMax(0, fdMin(gi.x + gi.width, gj.x + gj.width) - fdMax(gi.x, gj.x));
                const int dy = fdMax(0, fdMin(gi.y + gi.height, gj.y + gj.height) - fdMax(gi.y, gj.y));
                const long long inter = (long long)dx * 4096 * dy;
                const long long areaI = (long long)gi.width * gi.height;
                const long long areaJ = (long long)gj.width * gj.height;
                const long long smaller = areaI < areaJ ? areaI : areaJ;
                const long long larger = areaI < areaJ ? areaJ : areaI;
                // 1843 is about 0.45 of 4096. A 40 x 40 box inside a 100 x 100 one is fully
                // covered and goes on, but its ovMax is 655: the first pass leaves the pair alone,
                // and in the second the winner takes over no count.
                if (smaller <= 0 || inter / smaller < 1843)
                    continue;
                const long long ovMax = inter / larger;
                bool remove = false;
                if (pass == 0)
                    remove = ovMax >= 1843 && gj.code != 1 && (2 * gi.count > gj.count || gi.score > gj.score);
                else
                    remove = removedInPassOne(gi, gj);
                if (remove) {
                    gj.removed = 1;
                    if (ovMax >= 1843)
                        gi.count += gj.count;
                }
            }
        }
    }

    bool anyCrowd = false;
    for (int i = 0; i < classes; ++i)
        anyCrowd = anyCrowd || (!groups[i].removed && groups[i].count > 1);
    // One surviving group with several windows is enough to drop the lone ones. Absorbed counts
    // matter here: a lone group that took over another lone group now counts 2 and stays.
    if (anyCrowd) {
        for (int i = 0; i < classes; ++i)
            if (groups[i].count == 1)
                groups[i].removed = 1;
    } else {
        int keep = -1;
        for (int i = 0; i < classes; ++i)
            if (!groups[i].removed && (keep < 0 || groups[i].score > groups[keep].score))
                keep = i;
        for (int i = 0; i < classes; ++i)
            if (i != keep)
                groups[i].removed = 1;
        // Without such a group at most one face remains: the best score, the first one on a tie,
        // provided it leans no more than 44 degrees from upright.
        if (keep >= 0 && deviation(groups[keep].angle) > 44)
            groups[keep].removed = 1;
    }

    FDArray_Clear(faces);
    int result = 0;
    for (int i = 0; i < classes && result == 0; ++i)
        if (!groups[i].removed)
            result = FDArray_Append(faces, &groups[i]);
    fdFree(reinterpret_cast<void**>(&groups));
    fdFree(reinterpret_cast<void**>(&labels));
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

} // extern "C"
