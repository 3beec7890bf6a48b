// Fuzz target of the correction records: a record whose counts, versions
// and job entries come from the input is set on a handle that already holds
// results, then read back and set again. Counts beyond what a record holds
// must be refused without touching the block; everything else must round
// trip without reading or writing outside the record.

#include "CIBCorrectionParam.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamPrv.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    std::int32_t next()
    {
        std::int32_t value = 0;
        const std::size_t n = std::min<std::size_t>(4, size);
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
    // Mostly near the limits, sometimes anything.
    std::int32_t count(std::int32_t limit)
    {
        const std::int32_t raw = next();
        return (raw & 3) == 0 ? raw : (raw >> 2) % (limit + 3) - 1;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
};

class FuzzRecord : public CIBCorrectionParam400 {
public:
    void GetParamVersion(int& major, int& minor, int& revision) override
    {
        major = version[0];
        minor = version[1];
        revision = version[2];
    }
    int version[3] = {4, 0, 0};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    auto rec = std::make_unique<FuzzRecord>();
    rec->version[0] = in.next() % 6;
    rec->version[1] = in.next() % 3;
    rec->version[2] = in.next() % 3;
    rec->facePosNum = in.count(300);
    rec->fixRedEyeCount = in.count(256);
    rec->autoRedEyeCount = in.count(256);
    rec->jobCount = in.count(1000);
    const int entries = rec->jobCount > 0 && rec->jobCount <= 1000 ? rec->jobCount : 0;
    for (int i = 0; i < entries; ++i) {
        CIBCorrectionJobInfo& job = rec->jobs[i];
        job.kind = in.next() % 40;
        job.level = in.next();
        job.dataCount = in.count(23);
        job.data[0] = in.next();
        job.locked = in.next() & 1;
        job.position.corners[0] = {in.next() % 5000, in.next() % 5000};
    }
    rec->lutALength = (in.next() & 3) == 0 ? 29478 : 0;
    rec->lutBLength = in.count(29478);
    rec->profileCount = in.count(300);
    rec->colorSpace = in.next() % 120;
    rec->drcOn = std::uint8_t(in.next());

    CIBParam param;
    if (!param.handle)
        return 0;
    CIB_AdjustImageContrastOn(&param, 4);
    CIB_FaceDetectOn(&param);
    CIB_SetCorrectionParam(&param, rec.get());
    param.errorCode = 0;
    auto back = std::make_unique<CIBCorrectionParam400>();
    CIB_GetCorrectionParam(&param, back.get(), in.next() & 1);
    CIB_SetCorrectionParam(&param, back.get());
    return 0;
}
