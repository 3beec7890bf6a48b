#include "MFPEXIFManager.h"
#include "NonRegularFiles.h"
#include "TempHome.h"

namespace {

// Reading the Exif of what is not a regular file answers "none" at once,
// instead of waiting on a FIFO for a writer or reading an endless device.
class ExifOfSpecialFiles : public TempHome {};

TEST_F(ExifOfSpecialFiles, IsRefusedWithoutBlocking)
{
    for (const SpecialFile& file : makeSpecialFiles(path(QStringLiteral("in")), QStringLiteral("photo"), QStringLiteral(".jpg"))) {
        auto read = std::make_shared<bool>(true);
        const QString target = file.path;
        EXPECT_TRUE(returnsInTime([=] { *read = MFPEXIFManager().getExifInfoForPath(target); }))
            << file.name << " blocked the reader";
        EXPECT_FALSE(*read) << file.name;
    }
}

} // namespace
