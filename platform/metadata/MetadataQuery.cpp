#include "MetadataQuery.h"

#include "MetadataIndex_p.h"
#include "MetadataLog_p.h"
#include "SiblingModule.h"

#include <mutex>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcMetadata, "tessaro.metadata")

namespace {

std::mutex gFactoryMutex;
std::function<std::unique_ptr<MetadataQuery>()> gFactory;

// The index module's entry points; both null when it could not be loaded.
struct IndexModule {
    decltype(&tsrMetadataIndexAvailable) available = nullptr;
    decltype(&tsrMetadataIndexQuery) query = nullptr;
};

IndexModule loadIndexModule()
{
    QString error;
    void* handle = openSiblingModule(reinterpret_cast<const void*>(&loadIndexModule), kMetadataIndexModule, error);
    if (!handle) {
        qCWarning(lcMetadata) << "file index module not loaded:" << error;
        return {};
    }
    IndexModule module;
    module.available = reinterpret_cast<decltype(module.available)>(dlsym(handle, "tsrMetadataIndexAvailable"));
    module.query = reinterpret_cast<decltype(module.query)>(dlsym(handle, "tsrMetadataIndexQuery"));
    if (!module.available || !module.query) {
        qCWarning(lcMetadata) << "file index module" << kMetadataIndexModule << "lacks its entry points";
        return {};
    }
    return module;
}

// Loaded once, on the first question, and only then: a program that never
// asks the index never loads Tracker.
const IndexModule& indexModule()
{
    static const IndexModule module = loadIndexModule();
    return module;
}

// Without the module there is no index: the query never starts, and the
// callers walk the folders themselves.
class AbsentIndexQuery final : public MetadataQuery {
public:
    bool start(const MetadataRequest&, Batch, Finished) override { return false; }
    void stop() override {}
};

} // namespace

MetadataQuery::~MetadataQuery() = default;

bool MetadataQuery::isAvailable()
{
    {
        std::scoped_lock lock(gFactoryMutex);
        if (gFactory)
            return true;
    }
    const IndexModule& module = indexModule();
    return module.available && module.available();
}

std::unique_ptr<MetadataQuery> MetadataQuery::create()
{
    {
        std::scoped_lock lock(gFactoryMutex);
        if (gFactory)
            return gFactory();
    }
    const IndexModule& module = indexModule();
    if (!module.query)
        return std::make_unique<AbsentIndexQuery>();
    return std::unique_ptr<MetadataQuery>(module.query());
}

void MetadataQuery::setFactoryForTest(std::function<std::unique_ptr<MetadataQuery>()> factory)
{
    std::scoped_lock lock(gFactoryMutex);
    gFactory = std::move(factory);
}
