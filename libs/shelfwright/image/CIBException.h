#pragma once

#include <cstdint>
#include <new>

// Result code kept in images and in the engine's handle: 0 for success,
// otherwise an exception kind as getIBResult() maps it.
using tagIBRESULT = std::int32_t;

// The image library's one exception value. Thrown by value, caught by
// reference; it never crosses an entry function of the library, whose
// handlers store getIBResult() instead.
class CIBException {
public:
    enum CIBEx_t : std::int32_t {
        kNoMemory = 2,          // an allocation failed
        kArgument = 3,          // missing object, size or layout that does not fit
        kNoImage = 5,           // an execution before an image was set
        kParamVersion = 7,      // a correction record of an unsupported version
        kTransform = 8,         // invalid rotation, flip or crop of positions
        kTooLarge = 9,          // more than 2,147,483,647 bytes of pixels
        kUnsupportedSize = 10,  // a side below 32 pixels
        kUnexpected = 11,       // anything that is not a CIBException, refused block copies
        kNothingToDo = 14,      // a degenerate area or curve
        kMathDomain = 15,       // a maths argument outside its domain
        kIncomplete = 16,       // a step could not complete
        kColorSpace = 17,       // two colour spaces that cannot be converted
    };

    explicit CIBException(CIBEx_t kind) : kind(kind) {}

    CIBEx_t getKind() const { return kind; }

    // True for the kinds after which a correction passes its input through
    // unchanged: 5, 14, 15 and 16.
    bool canRecoveryException() const;

    // The kind as a result code; the recoverable internal kinds 14 to 17
    // all appear as 11 outside the exception.
    tagIBRESULT getIBResult() const;

private:
    CIBEx_t kind;
};

// Runs `work`; after a recoverable kind (canRecoveryException) runs
// `recover` in its place, so the step leaves its output as the kind asks
// (mostly the input passed through). An unrecoverable kind goes on up; a
// failed allocation of the standard library becomes kNoMemory and any other
// exception kUnexpected, the only kinds the library's entries report.
// Answers whether `work` ran to its end.
template <typename Work, typename Recover>
bool withRecovery(Work&& work, Recover&& recover)
{
    try {
        work();
        return true;
    } catch (const CIBException& exception) {
        if (!exception.canRecoveryException())
            throw;
        recover();
    } catch (const std::bad_alloc&) {
        throw CIBException(CIBException::kNoMemory);
    } catch (...) {
        // Nothing but CIBException may leave a step of the library.
        throw CIBException(CIBException::kUnexpected);
    }
    return false;
}

template <typename Work>
bool withRecovery(Work&& work)
{
    return withRecovery(static_cast<Work&&>(work), [] {});
}
