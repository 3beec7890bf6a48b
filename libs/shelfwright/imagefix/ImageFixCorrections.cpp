/*
 * Gives the image-fix window one process-wide object whose open() starts an ImageFixSession for a
 * picture.
 */
#include "ShelfwrightImageFix.h"

#include "ImageFixSession.h"

namespace {

class ShelfwrightCorrections final : public MendpixCorrections {
public:
    std::unique_ptr<MendpixCorrectionSession> open(
        const MendpixPixels& picture, std::int32_t previewLongSide, std::int32_t* result) override
    {
        // ImageFixSession::open overwrites this on every path, so a null session comes with its
        // reason.
        std::int32_t code = kMendpixRefused;
        std::unique_ptr<MendpixCorrectionSession> session = ImageFixSession::open(picture, previewLongSide, code);
        if (result)
            *result = code;
        return session;
    }
};

} // namespace

MendpixCorrections* ShelfwrightImageFixCorrections()
{
    // Windows may hold it until the process ends.
    static MendpixCorrections* const corrections = new ShelfwrightCorrections;
    return corrections;
}
