// Fuzz target of the launch words: the input is a command line, one word per
// NUL-separated piece (as argv arrives), parsed at start and as the words of
// an open request. Whatever the words say, the launch fields stay within
// what the windows and the scan road read from them.

#include "FuzzScratch.h"
#include "MFPGlobalRecord.h"
#include "mfpLaunchArgument.h"

#include "ProcessServices.h"

#include <QDir>
#include <QFile>

namespace {

QStringList wordsOf(const std::uint8_t* data, std::size_t size)
{
    QStringList words;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& word : input.split('\0'))
        words.append(QFile::decodeName(word));
    return words;
}

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Sheet types and event indexes a push-scan launch may carry, beside the
// values the record held before the words were read.
void checkLaunchFields(const MFPGlobalRecord& g, std::int32_t sheetBefore, std::int32_t eventBefore)
{
    check(QFile::encodeName(g.scannerName).size() <= 255);
    const std::int32_t sheet = g.pushScanSheetType;
    check(sheet == sheetBefore || sheet == 0 || sheet == 1 || sheet == 2 || sheet == 5 || sheet == 6 || sheet == 7);
    check(g.pushScanEvent == eventBefore || (g.pushScanEvent >= 0 && g.pushScanEvent <= 3));
    check(g.pushScanColor == 0 || g.pushScanColor == 1);
    check(g.notShowOption.value_or(0) >= 0 && g.notShowOption.value_or(0) <= 15);
    switch (g.launchMode) {
    case LaunchMode::PushScan:
        // A push-scan launch needs its scanner, named within the driver limit.
        check(!g.scannerName.isEmpty() && QFile::encodeName(g.scannerName).size() <= 99);
        check(g.buttonTaskEvent == 0 && g.handOverFolder.isEmpty());
        break;
    case LaunchMode::HandOver:
        check(QDir::isAbsolutePath(g.handOverFolder) && g.handOverFolder == QDir::cleanPath(g.handOverFolder));
        check(g.buttonTaskEvent == 0);
        break;
    default:
        break;
    }
    // Only a live instance of ours may be named the parent.
    check(g.parentPid == -1 || ProcessServices::isOurProcess(g.parentPid));
}

void parse(const QStringList& words, bool openRequest)
{
    gMFPGlobal = MFPGlobalRecord {};
    gMFPGlobal.pushScanSheetType = 42;
    gMFPGlobal.pushScanEvent = 42;
    if (openRequest)
        mfpAnalyzeArgumentC(words);
    else
        mfpAnalyzeArgument(words, nullptr);
    checkLaunchFields(gMFPGlobal, 42, 42);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzScratch::folder();
    const QStringList words = wordsOf(data, size);
    parse(words, false);
    parse(words, true);
    gMFPGlobal = MFPGlobalRecord {};
    return 0;
}
