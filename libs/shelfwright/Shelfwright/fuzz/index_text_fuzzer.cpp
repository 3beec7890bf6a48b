// Fuzz target of the index store's reader. The input is read three ways: as
// a whole store file (property list, keys, texts), and as an index text and
// an image text added to a fresh index. What the reader kept must then be a
// fixed point of writing and reading: texts written from it, read into a
// fresh index and written again, come out the same.

#include "CIDXBuffer_p.h"
#include "CIndexData_p.h"
#include "IndexCode_p.h"
#include "IndexStore_p.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Every picture counts as present, so the image lines reach the database.
FilePresence alwaysPresent(const char*, const std::vector<std::string>&)
{
    return FilePresence::Present;
}

std::unique_ptr<CIndexData> freshIndex()
{
    auto data = std::make_unique<CIndexData>();
    data->Initialize();
    MakePresetIndex(*data);
    return data;
}

void load(CIndexData& data, const char* bytes, std::size_t size, bool images)
{
    CIDXBuffer buffer;
    if (size == 0 || !buffer.MakeBuffer(size))
        return;
    std::memcpy(buffer.Data(), bytes, size);
    if (images)
        IndexStore::InterpretImageBufferVer1(data, buffer, alwaysPresent);
    else
        IndexStore::InterpretIndexBufferVer1(data, buffer);
}

struct Texts {
    std::string index;
    std::string images;
};

Texts write(CIndexData& data)
{
    CIDXBuffer index(IndexStore::kWriterGrowthStep);
    CIDXBuffer images(IndexStore::kWriterGrowthStep);
    if (IndexStore::GetIndexBuffer(data, index) != 0 || IndexStore::GetImageBuffer(data, images) != 0)
        __builtin_trap();
    return {std::string(index.Data(), index.Used()), std::string(images.Data(), images.Used())};
}

std::unique_ptr<CIndexData> read(const Texts& texts)
{
    auto data = freshIndex();
    load(*data, texts.index.data(), texts.index.size(), false);
    load(*data, texts.images.data(), texts.images.size(), true);
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    if (const auto store = IndexStore::ParseStore(QByteArray(bytes, qsizetype(size)))) {
        auto index = freshIndex();
        for (const char* key : {IndexStore::kIndexKey, IndexStore::kImageKey}) {
            const QByteArray text = store->value(QLatin1String(key)).toByteArray();
            load(*index, text.constData(), std::size_t(text.size()), key == IndexStore::kImageKey);
        }
        write(*index);
    }

    auto index = freshIndex();
    load(*index, bytes, size, false);
    load(*index, bytes, size, true);
    const Texts once = write(*index);
    const Texts twice = write(*read(once));
    const Texts thrice = write(*read(twice));
    if (twice.index != thrice.index || twice.images != thrice.images)
        __builtin_trap();
    return 0;
}
