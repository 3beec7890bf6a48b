/*
 * Keeps a small binary record with two process ids, one for the normal launch and one for the
 * push-scan launch, in the per-user runtime folder. An update reads the record, changes one slot
 * and writes the whole record back, so the other launch's id is carried over. The count of slots
 * in use tells the caller whether the other kind of launch is recorded as well.
 */
#include "mfpUtil.h"

#include "MFPGlobalRecord.h"

#include "FileOps.h"
#include "PlatformPaths.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcProcessInfo, "tessaro.processinfo")

namespace {
const QString kFileName = QStringLiteral("process info");
// The data file is replaced by a rename, so the lock lives in a file of its own.
const QString kLockSuffix = QStringLiteral(".lock");
constexpr qint64 kMaxFileBytes = 4096;

StatusCode readRecord(const QString& path, PID_INFO* info)
{
    *info = PID_INFO {};
    QByteArray data;
    const StatusCode status = FileOps::readFile(path, &data, kMaxFileBytes, FileOps::Trust::OwnedPrivate);
    // The record is the raw memory of PID_INFO, so a shorter file cannot be one. Changing that
    // struct changes the file format.
    if (status != kNoErr || data.size() < qsizetype(sizeof(PID_INFO)))
        return kFnfErr;
    std::memcpy(info, data.constData(), sizeof(PID_INFO));
    return kNoErr;
}

void setSlot(PID_INFO* info, ProcessInfoSlot slot, qint64 pid)
{
    (slot == ProcessInfoSlot::PushScan ? info->pushScanPid : info->normalPid) = static_cast<std::int32_t>(pid);
}

int nonZeroSlots(const PID_INFO& info)
{
    // Zero marks a free slot, so writing a pid of 0 clears one.
    return (info.normalPid != 0 ? 1 : 0) + (info.pushScanPid != 0 ? 1 : 0);
}
} // namespace

QString mfp_Util_ProcessInfoFolder()
{
    return PlatformPaths::runtimeDir();
}

QString mfp_Util_ProcessInfoPath()
{
    const QString folder = mfp_Util_ProcessInfoFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kFileName;
}

// On failure `info` is zeroed, not left as it was.
StatusCode mfp_Util_ReadPID_INFO(PID_INFO* info)
{
    const QString path = mfp_Util_ProcessInfoPath();
    if (path.isEmpty()) {
        *info = PID_INFO {};
        return kFnfErr;
    }
    return readRecord(path, info);
}

int mfp_Util_OverwritePID_INFO(qint64 pid)
{
    const ProcessInfoSlot slot
        = gMFPGlobal.launchMode == LaunchMode::PushScan ? ProcessInfoSlot::PushScan : ProcessInfoSlot::Normal;
    return mfp_Util_OverwritePID_INFO(slot, pid);
}

int mfp_Util_OverwritePID_INFO(ProcessInfoSlot slot, qint64 pid)
{
    PID_INFO info;
    const QString path = mfp_Util_ProcessInfoPath();
    if (path.isEmpty()) {
        qCWarning(lcProcessInfo) << "no runtime folder: the process information is not recorded";
        setSlot(&info, slot, pid);
        return nonZeroSlots(info);
    }
    // Taken before the read and held until the function returns, because two processes that read
    // the same old record would each write back the other's slot unchanged.
    const FileOps::FileLock lock(path + kLockSuffix);
    if (!lock.isLocked())
        qCWarning(lcProcessInfo) << "cannot lock" << path;
    // The status is not needed: a missing or short file leaves zeros, which is the right start for
    // a first record.
    readRecord(path, &info);
    setSlot(&info, slot, pid);
    const QByteArray data(reinterpret_cast<const char*>(&info), sizeof(info));
    const StatusCode written = FileOps::writeAtomically(path, data, 0600);
    if (written != kNoErr)
        qCWarning(lcProcessInfo) << "cannot write" << path << written;
    return nonZeroSlots(info);
}
