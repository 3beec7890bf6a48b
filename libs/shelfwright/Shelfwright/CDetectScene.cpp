#include "CDetectScene_p.h"

#include "ShelfwrightInterface_p.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace {

constexpr char kMagic[8] = {'V', 'X', 'I', 'P', 'P', 'D', 'E', 'F'};
constexpr std::size_t kHeaderBytes = 16;

std::mutex testPathMutex;
std::optional<std::string> testPath;

} // namespace

CDetectScene::CDetectScene()
{
    InitializeCriticalSectionAPI(&region);
}

CDetectScene::~CDetectScene()
{
    DeleteCriticalSectionAPI(&region);
}

std::int32_t CDetectScene::Initialize()
{
    Uninitialize();
    parameterData = OpenParamFile(ParameterFilePath(), &parameterSize);
    return parameterData ? kIDXNoErr : kIDXNoParameters;
}

void CDetectScene::Uninitialize()
{
    parameterData.reset();
    parameterSize = 0;
}

void CDetectScene::setParameterFileForTest(std::optional<std::string> path)
{
    const std::lock_guard lock(testPathMutex);
    testPath = std::move(path);
}

std::string CDetectScene::ParameterFilePath()
{
    {
        const std::lock_guard lock(testPathMutex);
        if (testPath)
            return *testPath;
    }
    // The library lies in Tessaro.app/lib; its data in Tessaro.app/share/Tessaro.
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&IDXInitialize), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    std::string folder = resolved;
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    folder.resize(slash);
    return folder + "/../share/Tessaro/pluvparam.dat";
}

std::unique_ptr<std::uint8_t[]> CDetectScene::OpenParamFile(const std::string& path, std::uint64_t* size)
{
    if (size)
        *size = 0;
    if (path.empty())
        return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return nullptr;
    std::uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        std::fclose(file);
        return nullptr;
    }
    const std::uint64_t total = std::uint64_t(header[12]) | std::uint64_t(header[13]) << 8
        | std::uint64_t(header[14]) << 16 | std::uint64_t(header[15]) << 24;
    if (total < kMinParameterBytes || total > kMaxParameterBytes) {
        qCWarning(lcIndex) << "detection parameter file" << path.c_str() << "claims" << total << "bytes: refused";
        std::fclose(file);
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[total]());
    if (!data) {
        std::fclose(file);
        return nullptr;
    }
    std::memcpy(data.get(), header, kHeaderBytes);
    // A file shorter than its header says leaves zeros; a longer one is read
    // no further than the stated size.
    const std::size_t got = std::fread(data.get() + kHeaderBytes, 1, total - kHeaderBytes, file);
    (void)got;
    std::fclose(file);
    if (size)
        *size = total;
    return data;
}
