/*
 * Maps three-component pixels through a caller's table of three values per node, blending the
 * nodes around each input colour. IPLAlloc must come first: it checks the spec and fills a control
 * block with element sizes, strides and per-axis tables, which axes with the same grid share. The
 * correction calls then lock that block, pick the worker for its input and output widths and run
 * it over the pixels. The workers only read the block's tables, so one block serves many calls
 * until IPLFree releases it. The exported interpolation functions at the end skip the width
 * selection and take a locked control block directly.
 */
#include "ZeltManagerWrapper.h"
#include "ZeltInterpolation_p.h"

#include <algorithm>
#include <cstring>

// 3-D lookup-table interpolation: per-axis weight and cell tables indexed by
// the input value, built once per control block, then tetrahedral or
// trilinear interpolation in 1/1024 units.
namespace {

// True only for a non-null record that holds no block yet. The Make functions and IPLAlloc insist
// on this, so a block already held is never overwritten and lost.
bool emptyRecord(const tagPTRHDL* record)
{
    return record && MyNullPHCheck(record) == 1;
}

// A list rising strictly from 0 to the maximum has at most maximum + 1 members, so 255 allows 256
// nodes. The cap of 65535 applies for the largest maximum.
std::uint64_t maxNodes(std::uint32_t maximum)
{
    return std::min<std::uint64_t>(65535, std::uint64_t(maximum) + 1);
}

// Positions must start at 0 and rise strictly to the maximum.
bool validPositions(const std::uint64_t* positions, std::uint64_t nodes, std::uint32_t maximum)
{
    if (!positions || maximum == 0 || nodes < 2 || nodes > maxNodes(maximum) || positions[0] != 0)
        return false;
    for (std::uint64_t i = 1; i < nodes; ++i)
        if (positions[i] <= positions[i - 1])
            return false;
    return positions[nodes - 1] == maximum;
}

// Walks a position list without a count: it must rise strictly from 0 and
// reach the maximum. 0 when it does not.
std::uint64_t countPositions(const std::uint64_t* positions, std::uint32_t maximum)
{
    // With no count given, the maximum is the only end mark. An element is read only while the one
    // before it is still below the maximum, so a well-formed list is never read past its end: 0,
    // 128, 255 with maximum 255 gives 3.
    if (!positions || maximum == 0 || positions[0] != 0)
        return 0;
    std::uint64_t nodes = 1;
    while (positions[nodes - 1] != maximum) {
        if (nodes >= maxNodes(maximum) || positions[nodes] <= positions[nodes - 1] || positions[nodes] > maximum)
            return 0;
        ++nodes;
    }
    return nodes >= 2 ? nodes : 0;
}

// Tables have one spare entry after the maximum so that 32-bit vector reads
// of the last entry stay inside the block.
std::int64_t tableBytes(std::uint32_t maximum)
{
    // Entries are two bytes each. A maximum of 255 needs 256 entries plus the spare one, 514
    // bytes.
    return (std::int64_t(maximum) + 2) * 2;
}

template <class Table>
Table* lockAs(tagPTRHDL& record)
{
    return static_cast<Table*>(MyLockPH(&record));
}

void unlockAll(IPLCTRL* control)
{
    for (auto& table : control->tables)
        MyUnLockPH(&table);
}

// Resolves the sharing codes and locks the tables a worker reads.
bool lockAxes(IPLCTRL* control, ZeltInterpolation::AxisTables& axes)
{
    if (control->axis1Share > 1 || control->axis2Share > 2)
        return false;
    // Slots 0 to 2 of the block hold weight tables and slots 3 to 5 hold cell tables. The owner is
    // the axis whose slots were really filled, so a sharing axis reads through its owner's slots,
    // its own having been left empty.
    int owner[3] = {0, control->axis1Share == 1 ? 0 : 1, 2};
    if (control->axis2Share == 1)
        owner[2] = 0;
    else if (control->axis2Share == 2)
        owner[2] = owner[1];
    for (int axis = 0; axis < 3; ++axis) {
        axes.weight[axis] = lockAs<const std::uint16_t>(control->tables[owner[axis]]);
        axes.cell[axis] = lockAs<const std::uint16_t>(control->tables[3 + owner[axis]]);
        axes.maximum[axis] = control->maximum[axis];
        if (!axes.weight[axis] || !axes.cell[axis]) {
            unlockAll(control);
            return false;
        }
    }
    axes.stride0 = control->stride0;
    axes.stride1 = control->stride1;
    // The cell entry at the maximum is the node count less 2, so adding 2 recovers the count: 31
    // for a 33-node axis gives 33. The vector path uses it to work out the table's size.
    axes.nodes0 = std::uint64_t(axes.cell[0][axes.maximum[0]]) + 2;
    return true;
}

// Where one pixel falls: the cell it lies in and how far along each axis it sits, from 0 at the
// lower node to 1024 at the upper.
struct Lookup {
    std::uint32_t weight[3];
    std::uint64_t base; // node index of the cell's lower corner
};

// Cell entries stop at the node count less 2, so base plus one stride on each axis is still a node
// of the table. The workers rely on this when they read the upper corners.
template <class In>
inline Lookup lookUp(const ZeltInterpolation::AxisTables& axes, const In* pixel)
{
    Lookup at;
    std::uint64_t cell[3];
    for (int axis = 0; axis < 3; ++axis) {
        // A sample above the axis maximum (wide elements through a narrower
        // axis) is held at the maximum.
        const std::uint32_t value = std::min<std::uint32_t>(pixel[axis], axes.maximum[axis]);
        at.weight[axis] = axes.weight[axis][value];
        cell[axis] = axes.cell[axis][value];
    }
    at.base = cell[0] * axes.stride0 + cell[1] * axes.stride1 + cell[2];
    return at;
}

// Splits the cell into six tetrahedra by the order of the three weights and blends the four
// corners on the path from the lower corner to the far one, stepping along the axis with the
// largest weight first. Steps count elements, not bytes. Pixels are handled one at a time, so
// count may be any number, zero included.
template <class In, class Value>
void tetraPlain(const ZeltInterpolation::AxisTables& axes, const In* source, Value* destination,
                const Value* table, std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep)
{
    // Node strides times three become element strides, because each node holds three values.
    const std::uint64_t s0 = axes.stride0 * 3, s1 = axes.stride1 * 3, s2 = 3;
    for (std::uint64_t i = 0; i < count; ++i, source += sourceStep, destination += destinationStep) {
        const Lookup at = lookUp(axes, source);
        const std::uint32_t x = at.weight[0], y = at.weight[1], z = at.weight[2];
        const Value* p000 = table + at.base * 3;
        const Value* p111 = p000 + s0 + s1 + s2;
        const Value *p1, *p2;
        std::uint32_t w0, w1, w2, w3;
        // Each branch is one ordering of the weights, and its four corner weights always add up to
        // 1024. With x = 700, y = 300 and z = 100 the last branch applies: p1 is one node up on
        // axis 0, p2 one up on axes 0 and 1, and the weights are 324, 400, 200 and 100.
        if (x < y) {
            if (y < z) {
                p1 = p000 + s2, p2 = p000 + s1 + s2, w0 = 1024 - z, w1 = z - y, w2 = y - x, w3 = x;
            } else if (z >= x) {
                p1 = p000 + s1, p2 = p000 + s1 + s2, w0 = 1024 - y, w1 = y - z, w2 = z - x, w3 = x;
            } else {
                p1 = p000 + s1, p2 = p000 + s0 + s1, w0 = 1024 - y, w1 = y - x, w2 = x - z, w3 = z;
            }
        } else if (y < z) {
            if (z >= x) {
                p1 = p000 + s2, p2 = p000 + s0 + s2, w0 = 1024 - z, w1 = z - x, w2 = x - y, w3 = y;
            } else {
                p1 = p000 + s0, p2 = p000 + s0 + s2, w0 = 1024 - x, w1 = x - z, w2 = z - y, w3 = y;
            }
        } else {
            p1 = p000 + s0, p2 = p000 + s0 + s1, w0 = 1024 - x, w1 = x - y, w2 = y - z, w3 = z;
        }
        // The weights sum to 1024, so even 16-bit values keep the total below 2^26 and 32-bit
        // arithmetic is enough. The shift by 10 divides by 1024, rounding down.
        for (int c = 0; c < 3; ++c)
            destination[c] = static_cast<Value>((w0 * p000[c] + w1 * p1[c] + w2 * p2[c] + w3 * p111[c]) >> 10);
    }
}

// Trilinear blend that visits only the corners that matter. An axis with weight 0 sits exactly on
// a node and is left out, which halves the number of corners for each such axis.
template <class In, class Value>
void cubicPlain(const ZeltInterpolation::AxisTables& axes, const In* source, Value* destination,
                const Value* table, std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep)
{
    const std::uint64_t strides[3] = {axes.stride0 * 3, axes.stride1 * 3, 3};
    for (std::uint64_t i = 0; i < count; ++i, source += sourceStep, destination += destinationStep) {
        const Lookup at = lookUp(axes, source);
        const Value* base = table + at.base * 3;
        int active[3];
        int used = 0;
        for (int axis = 0; axis < 3; ++axis)
            if (at.weight[axis] != 0)
                active[used++] = axis;
        // On a node in all three axes the table's values are copied as they are.
        if (used == 0) {
            for (int c = 0; c < 3; ++c)
                destination[c] = base[c];
            continue;
        }
        // The product of the axis weights is in units of 1024 to the power of used. The shift
        // brings it back to 1/1024 units: two weights of 512 multiply to 262144, and shifting by
        // 10 leaves 256, a quarter.
        const int shift = used == 3 ? 20 : used == 2 ? 10 : 0;
        std::uint64_t sums[3] = {0, 0, 0};
        // Bit k of corner tells whether the k-th active axis takes its upper node or its lower
        // one. With two active axes, corner 2 is lower on the first and upper on the second.
        for (int corner = 0; corner < (1 << used); ++corner) {
            std::uint64_t weight = 1;
            std::uint64_t offset = 0;
            for (int k = 0; k < used; ++k) {
                const int axis = active[k];
                const bool upper = (corner >> k) & 1;
                weight *= upper ? at.weight[axis] : 1024 - at.weight[axis];
                if (upper)
                    offset += strides[axis];
            }
            weight >>= shift;
            for (int c = 0; c < 3; ++c)
                sums[c] += weight * base[offset + c];
        }
        for (int c = 0; c < 3; ++c)
            destination[c] = static_cast<Value>(sums[c] >> 10);
    }
}

// Tetra blends four corners of a cell, Cubic up to eight.
enum class Family { Tetra, Cubic };

// Runs one conversion with the element types fixed by the template arguments; the table must hold
// elements of the output type. The block must already be locked by the caller, while its tables
// are locked and unlocked here. Cubic has only the plain loop, and Tetra falls back to its plain
// loop when the vector one cannot be used.
template <class In, class Value>
long runWorker(Family family, IPLCTRL* control, const void* source, void* destination, const void* table,
               std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep)
{
    if (!control || !source || !destination || !table)
        return kIPLInvalid;
    ZeltInterpolation::AxisTables axes;
    if (!lockAxes(control, axes))
        return kIPLInvalid;
    const auto* in = static_cast<const In*>(source);
    auto* out = static_cast<Value*>(destination);
    const auto* values = static_cast<const Value*>(table);
    if (family == Family::Cubic) {
        cubicPlain(axes, in, out, values, count, sourceStep, destinationStep);
    } else if (ZeltInterpolation::vectorPathUsable(axes)) {
        using namespace ZeltInterpolation;
        // The test has to be made at compile time: each vector function takes one pair of pointer
        // types, so the other calls would not compile for this instantiation.
        if constexpr (sizeof(In) == 1 && sizeof(Value) == 1)
            tetraVector8to8(axes, in, out, values, count, sourceStep, destinationStep);
        else if constexpr (sizeof(In) == 1)
            tetraVector8to16(axes, in, out, values, count, sourceStep, destinationStep);
        else if constexpr (sizeof(Value) == 1)
            tetraVector16to8(axes, in, out, values, count, sourceStep, destinationStep);
        else
            tetraVector16to16(axes, in, out, values, count, sourceStep, destinationStep);
    } else {
        tetraPlain(axes, in, out, values, count, sourceStep, destinationStep);
    }
    unlockAll(control);
    return kIPLNoErr;
}

// Weight and cell tables of one axis into the control block's slots.
long buildAxis(IPLCTRL* control, int axis, const std::uint64_t* positions, std::uint64_t nodes,
               std::uint32_t maximum)
{
    // Stays empty when the caller supplied positions. Either way the list is needed only during
    // the build, since the weight and cell tables carry all the workers read.
    tagPTRHDL grid{};
    const std::uint64_t* used = positions;
    if (!used) {
        const long made = MakeUniformGridData(&grid, nodes, maximum);
        if (made != kIPLNoErr)
            return made;
        used = static_cast<const std::uint64_t*>(MyLockPH(&grid));
    }
    long result = MakeFLINormTable(&control->tables[axis], used, maximum);
    if (result == kIPLNoErr)
        result = MakeFLIGridTable(&control->tables[3 + axis], used, nodes, maximum);
    if (result == kIPLInvalid && !MyNullPHCheck(&control->tables[axis]) && MyNullPHCheck(&control->tables[3 + axis]))
        result = kIPLNoMemory; // the weights were made, so only memory stopped the cells
    DeleteUniformGridData(&grid);
    return result;
}

// Checks the spec and fills everything in the block but the strides. Sharing codes are written
// only when an axis shares, so the block must start with them at zero and its table records empty.
long allocate(IPLCTRL* control, const IPLSPEC* spec)
{
    control->channels = 3;
    control->secondCount = 3;
    control->axisFlag = 0;
    // Comes first because the last position is read at index nodes - 1 below, which needs a count
    // that is not zero.
    for (int axis = 0; axis < 3; ++axis)
        if (spec->nodes[axis] < 2)
            return kIPLInvalid;
    std::uint8_t bits[3] = {spec->inputBits, spec->inputBits, spec->inputBits};
    if (const IPLAXISINFO* info = spec->axis) {
        if (info->secondCount == 0 || info->channels < 1 || info->channels > 3)
            return kIPLInvalid;
        std::memcpy(bits, info->elementBits, 3);
        control->channels = info->channels;
        control->secondCount = info->secondCount;
        control->axisFlag = info->axisFlag;
    }
    std::uint32_t maxima[3];
    std::uint32_t combined = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const std::uint64_t* positions = spec->positions[axis];
        if (positions) {
            // The last position defines the axis maximum. It is range-checked as a 64-bit value
            // before being narrowed, so a huge one cannot wrap into a valid maximum.
            const std::uint64_t last = positions[spec->nodes[axis] - 1];
            if (last == 0 || last > 65535 || !validPositions(positions, spec->nodes[axis], std::uint32_t(last)))
                return kIPLInvalid;
            maxima[axis] = std::uint32_t(last);
        } else {
            maxima[axis] = GetMaxValueForElementBits(bits[axis]);
            if (maxima[axis] == 0 || spec->nodes[axis] > maxNodes(maxima[axis]))
                return kIPLInvalid;
        }
        // The OR exceeds 255 exactly when at least one maximum does. One 10-bit axis beside two
        // 8-bit ones gives 1023, so all three input components are then read as 16-bit elements.
        combined |= maxima[axis];
    }
    if (combined > 65535)
        return kIPLInvalid;
    control->wideInput = combined > 255 ? 1 : 0;
    const std::uint8_t out = spec->outputBits;
    if (out == 0 || out > 32)
        return kIPLInvalid;
    control->outputSize = out <= 8 ? 0 : out <= 16 ? 1 : 2;
    std::memcpy(control->maximum, maxima, sizeof maxima);

    long result = buildAxis(control, 0, spec->positions[0], spec->nodes[0], maxima[0]);
    if (result != kIPLNoErr)
        return result;
    // Equal node counts and element bits. For two axes without positions this means identical
    // uniform grids, hence identical tables.
    const auto sameAxis = [&](int a, int b) {
        return spec->nodes[a] == spec->nodes[b] && bits[a] == bits[b];
    };
    // Lists are compared by address, not content: equal lists at different addresses get separate
    // tables. The same list given with another node count or bit depth is refused.
    if (spec->positions[1] && spec->positions[1] == spec->positions[0]) {
        if (!sameAxis(1, 0))
            return kIPLInvalid;
        control->axis1Share = 1;
    } else if (!spec->positions[1] && !spec->positions[0] && sameAxis(1, 0)) {
        control->axis1Share = 1;
    } else if ((result = buildAxis(control, 1, spec->positions[1], spec->nodes[1], maxima[1])) != kIPLNoErr) {
        return result;
    }
    // Axis 0 is tried before axis 1, so code 2 is set only when axis 1 owns its tables. If axis 1
    // shared with axis 0, a match with axis 1 would have matched axis 0 already.
    if (spec->positions[2]) {
        if (spec->positions[2] == spec->positions[0]) {
            if (!sameAxis(2, 0))
                return kIPLInvalid;
            control->axis2Share = 1;
            return kIPLNoErr;
        }
        if (spec->positions[2] == spec->positions[1]) {
            if (!sameAxis(2, 1))
                return kIPLInvalid;
            control->axis2Share = 2;
            return kIPLNoErr;
        }
    } else if (sameAxis(2, 0) && !spec->positions[0]) {
        control->axis2Share = 1;
        return kIPLNoErr;
    } else if (sameAxis(2, 1) && !spec->positions[1]) {
        if (control->axis1Share != 0)
            return kIPLInvalid;
        control->axis2Share = 2;
        return kIPLNoErr;
    }
    return buildAxis(control, 2, spec->positions[2], spec->nodes[2], maxima[2]);
}

// Locks the control block and picks the worker: wideInput selects the input element type,
// outputSize the output and table element type. A missing record or a failed lock is reported as
// kIPLNoMemory, null buffers as kIPLInvalid.
template <Family F>
long correct(tagPTRHDL* record, const void* table, const void* source, void* destination, std::uint64_t count,
             std::int16_t sourceStep, std::int16_t destinationStep)
{
    if (!record)
        return kIPLNoMemory;
    auto* control = static_cast<IPLCTRL*>(MyLockPH(record));
    if (!control)
        return kIPLNoMemory;
    long result = kIPLInvalid;
    const bool wide = control->wideInput == 1;
    if (control->wideInput <= 1 && control->outputSize == 0)
        result = wide ? runWorker<std::uint16_t, std::uint8_t>(F, control, source, destination, table, count,
                                                                sourceStep, destinationStep)
                      : runWorker<std::uint8_t, std::uint8_t>(F, control, source, destination, table, count,
                                                               sourceStep, destinationStep);
    else if (control->wideInput <= 1 && control->outputSize == 1)
        result = wide ? runWorker<std::uint16_t, std::uint16_t>(F, control, source, destination, table, count,
                                                                 sourceStep, destinationStep)
                      : runWorker<std::uint8_t, std::uint16_t>(F, control, source, destination, table, count,
                                                                sourceStep, destinationStep);
    // The 32-bit output code has no worker: it is refused rather than
    // reported as a conversion that wrote nothing.
    MyUnLockPH(record);
    return result;
}

} // namespace

extern "C" {

// Gives 255 for 8 bits, 1023 for 10 and 65535 for 16. Depths outside 8 to 16 give 0, which
// allocate treats as invalid.
std::uint32_t GetMaxValueForElementBits(std::uint8_t bits)
{
    return bits >= 8 && bits <= 16 ? (1u << bits) - 1 : 0;
}

long MakeUniformGridData(tagPTRHDL* record, std::uint64_t nodes, std::uint32_t maximum)
{
    if (!emptyRecord(record) || nodes < 2 || maximum == 0 || nodes > maxNodes(maximum))
        return kIPLInvalid;
    if (MyNewPH(std::int64_t(nodes * sizeof(std::uint64_t)), record) != 0)
        return kIPLNoMemory;
    auto* positions = lockAs<std::uint64_t>(*record);
    // Spacing is taken from maximum + 1 and the last node is then set to the maximum itself. With
    // 17 nodes and 255 the positions are 0, 16, 32 up to 240, then 255, so the last cell is one
    // shorter. The node limit checked above keeps the spacing over 1, so the list rises strictly.
    for (std::uint64_t i = 0; i + 1 < nodes; ++i)
        positions[i] = i * (std::uint64_t(maximum) + 1) / (nodes - 1);
    positions[nodes - 1] = maximum;
    MyUnLockPH(record);
    return kIPLNoErr;
}

long MakeFLINormTable(tagPTRHDL* record, const std::uint64_t* positions, std::uint32_t maximum)
{
    if (!emptyRecord(record))
        return kIPLInvalid;
    const std::uint64_t nodes = countPositions(positions, maximum);
    if (nodes == 0)
        return kIPLInvalid;
    if (MyNewPH(tableBytes(maximum), record) != 0)
        return kIPLNoMemory;
    auto* weights = lockAs<std::uint16_t>(*record);
    for (std::uint64_t cell = 0; cell + 1 < nodes; ++cell) {
        const std::uint64_t lower = positions[cell], width = positions[cell + 1] - lower;
        // The weight is the distance from the cell's lower node in 1/1024 of its width. In a cell
        // from 16 to 32, value 20 gets 4 * 1024 / 16 = 256.
        for (std::uint64_t v = lower; v < positions[cell + 1]; ++v)
            weights[v] = static_cast<std::uint16_t>((v - lower) * 1024 / width);
    }
    // The maximum is the one value with the full weight of 1024. It belongs to the last cell and
    // lands wholly on that cell's upper node, which matches the cell entry MakeFLIGridTable stores
    // for it.
    weights[maximum] = 1024;
    MyUnLockPH(record);
    return kIPLNoErr;
}

long MakeFLIGridTable(tagPTRHDL* record, const std::uint64_t* positions, std::uint64_t nodes,
                      std::uint32_t maximum)
{
    if (!emptyRecord(record) || !validPositions(positions, nodes, maximum))
        return kIPLInvalid;
    // A failed allocation is reported as kIPLInvalid here; buildAxis tells it apart by the weights
    // existing without the cells.
    if (MyNewPH(tableBytes(maximum), record) != 0)
        return kIPLInvalid;
    auto* cells = lockAs<std::uint16_t>(*record);
    for (std::uint64_t cell = 0; cell + 1 < nodes; ++cell)
        for (std::uint64_t v = positions[cell]; v < positions[cell + 1]; ++v)
            cells[v] = static_cast<std::uint16_t>(cell);
    // The maximum is put in the last cell, not in one starting at the last node, because a cell
    // there would have no upper corner in the table.
    cells[maximum] = static_cast<std::uint16_t>(nodes - 2);
    MyUnLockPH(record);
    return kIPLNoErr;
}

void DeleteUniformGridData(tagPTRHDL* record)
{
    MyDisposePH(record);
}

void DeleteFLINormTable(tagPTRHDL* record)
{
    MyDisposePH(record);
}

void DeleteFLIGridTable(tagPTRHDL* record)
{
    MyDisposePH(record);
}

// The record must be empty on entry. On a failure after the block was allocated, the record keeps
// the block and any tables already built, and IPLFree releases them.
long IPLAlloc(tagPTRHDL* record, const IPLSPEC* spec)
{
    if (!emptyRecord(record) || !spec)
        return kIPLInvalid;
    if (MyNewPH(sizeof(IPLCTRL), record) != 0)
        return kIPLNoMemory;
    auto* control = static_cast<IPLCTRL*>(MyLockPH(record));
    if (!control)
        return kIPLNoMemory;
    const long result = allocate(control, spec);
    // Axis 2 varies fastest in the table and axis 0 slowest. With 17 nodes on each axis the
    // strides are 289 and 17, so node (1, 2, 3) has index 289 + 34 + 3 = 326 and its values start
    // at element 978.
    control->stride0 = spec->nodes[1] * spec->nodes[2];
    control->stride1 = spec->nodes[2];
    MyUnLockPH(record);
    return result;
}

long IPLFree(tagPTRHDL* record)
{
    if (!record || MyNullPHCheck(record))
        return kIPLInvalid;
    auto* control = static_cast<IPLCTRL*>(MyLockPH(record));
    if (!control)
        return kIPLInvalid;
    // The table records live inside the control block, so they are disposed of while it is still
    // locked. A shared axis has empty slots of its own, so no table is released twice.
    for (auto& table : control->tables)
        MyDisposePH(&table);
    MyUnLockPH(record);
    MyDisposePH(record);
    *record = tagPTRHDL{};
    return kIPLNoErr;
}

long IPLCorrectionTetra(tagPTRHDL* control, const void* table, const void* source, void* destination,
                        std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep)
{
    return correct<Family::Tetra>(control, table, source, destination, count, sourceStep, destinationStep);
}

long IPLCorrectionCubic(tagPTRHDL* control, const void* table, const void* source, void* destination,
                        std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep)
{
    return correct<Family::Cubic>(control, table, source, destination, count, sourceStep, destinationStep);
}

// These entry points take a control block that is already locked and do not compare its wideInput
// and outputSize with the types in their name, so the caller must choose the matching one. The
// table comes last in the argument order.
#define ZELT_TETRA(name, In, Value)                                                                              \
    long name(IPLCTRL* control, const void* source, void* destination, const void* table, std::uint64_t count,  \
              std::int16_t sourceStep, std::int16_t destinationStep)                                             \
    {                                                                                                            \
        return runWorker<In, Value>(Family::Tetra, control, source, destination, table, count, sourceStep,       \
                                    destinationStep);                                                            \
    }
// Here the table comes before source and destination, unlike the tetrahedral entry points. All
// three are untyped pointers, so the compiler will not notice a swapped order.
#define ZELT_CUBIC(name, In, Value)                                                                              \
    long name(IPLCTRL* control, const void* table, const void* source, void* destination, std::uint64_t count,  \
              std::int16_t sourceStep, std::int16_t destinationStep)                                             \
    {                                                                                                            \
        return runWorker<In, Value>(Family::Cubic, control, source, destination, table, count, sourceStep,       \
                                    destinationStep);                                                            \
    }

ZELT_TETRA(TetraInterpolationStandard, std::uint8_t, std::uint8_t)
ZELT_TETRA(TetraInterpolation8bitTo16bit, std::uint8_t, std::uint16_t)
ZELT_TETRA(TetraInterpolation16bitTo8bit, std::uint16_t, std::uint8_t)
ZELT_TETRA(TetraInterpolation16bitTo16bit, std::uint16_t, std::uint16_t)
ZELT_CUBIC(CubicInterpolationStandard, std::uint8_t, std::uint8_t)
ZELT_CUBIC(CubicInterpolation8bitTo16bit, std::uint8_t, std::uint16_t)
ZELT_CUBIC(CubicInterpolation16bitTo8bit, std::uint16_t, std::uint8_t)
ZELT_CUBIC(CubicInterpolation16bitTo16bit, std::uint16_t, std::uint16_t)

} // extern "C"
