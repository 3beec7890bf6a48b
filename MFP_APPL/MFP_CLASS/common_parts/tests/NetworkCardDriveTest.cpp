// Mounting the network card drive: a volume mounted at once is handed over
// in the same refresh, one mounted already is found by its server, a
// failure asks once for another URL, and the card read mounts on its own
// thread.

#include "CIntakery.h"
#include "VolumeMonitor.h"
#include "mfpUtilCard.h"

#include <QCoreApplication>
#include <QMap>
#include <QThread>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Stands in for the system's volumes: each mount request is recorded, and the answer is looked up
// by host, with kIoErr for a host that has none. It does no locking, so a test reads the lists
// only after joining the worker.
class FakeVolumes final : public VolumeMonitor::Backend {
public:
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override { return mounted; }
    StatusCode mount(const QUrl& url, const QString&, QString* rootPath) override
    {
        requests << url.host();
        // The application object lives on the main thread, so comparing with its thread shows
        // where the mount ran.
        onMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        const auto answer = answers.value(url.host(), kIoErr);
        if (answer == kNoErr)
            *rootPath = QStringLiteral("/run/gvfs/") + url.host();
        return answer;
    }
    QMap<QString, StatusCode> answers;
    QList<VolumeMonitor::MountedVolume> mounted;
    QStringList requests;
    QList<bool> onMainThread;
};

class NetworkCardDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // VolumeMonitor takes ownership; the raw pointer lets tests reach the fake and is valid
        // until the backend is replaced in TearDown.
        auto owned = std::make_unique<FakeVolumes>();
        volumes = owned.get();
        VolumeMonitor::setBackendForTest(std::move(owned));
    }
    void TearDown() override { VolumeMonitor::setBackendForTest(nullptr); }
    FakeVolumes* volumes = nullptr;
    int retries = 0;
    std::function<QString()> retry = [this] {
        ++retries;
        return QStringLiteral("smb://second/sd");
    };
};

TEST_F(NetworkCardDrive, AVolumeMountedAtOnceIsHandedOverNow)
{
    volumes->answers.insert(QStringLiteral("first"), kNoErr);
    EXPECT_EQ(mfp_Util_MountNetworkCardDrive(QStringLiteral("smb://first/sd"), retry),
        QUrl::fromLocalFile(QStringLiteral("/run/gvfs/first")));
    EXPECT_EQ(retries, 0);
}

TEST_F(NetworkCardDrive, AVolumeMountedAlreadyIsFoundByItsServer)
{
    volumes->answers.insert(QStringLiteral("first"), kVolOnLinErr);
    volumes->mounted = {{QStringLiteral("/media/usb"), QUrl(QStringLiteral("file:///media/usb")), QStringLiteral("USB")},
        {QStringLiteral("/run/gvfs/smb-share:server=first"), QUrl(QStringLiteral("smb://FIRST/sd/")),
            QStringLiteral("sd")}};
    EXPECT_EQ(mfp_Util_MountNetworkCardDrive(QStringLiteral("smb://guest@first/sd"), retry),
        QUrl::fromLocalFile(QStringLiteral("/run/gvfs/smb-share:server=first")));
}

TEST_F(NetworkCardDrive, AFailureTriesTheRetryURLOnce)
{
    // The host "first" has no answer and so fails with kIoErr, which leads to the retry URL.
    volumes->answers.insert(QStringLiteral("second"), kNoErr);
    EXPECT_EQ(mfp_Util_MountNetworkCardDrive(QStringLiteral("smb://first/sd"), retry),
        QUrl::fromLocalFile(QStringLiteral("/run/gvfs/second")));
    EXPECT_EQ(volumes->requests, QStringList({"first", "second"}));

    volumes->answers.clear();
    volumes->requests.clear();
    EXPECT_EQ(mfp_Util_MountNetworkCardDrive(QStringLiteral("smb://first/sd"), retry), std::nullopt);
    EXPECT_EQ(volumes->requests, QStringList({"first", "second"}));
    // One retry for each of the two calls: the second URL's failure does not ask for a third.
    EXPECT_EQ(retries, 2);
}

TEST_F(NetworkCardDrive, TheCardReadMountsTheDriveOnItsThreadAndLeavesTheRetryToTheMainThread)
{
    volumes->answers.insert(QStringLiteral("first"), kNoErr);
    CIntakery importer;
    MemCardReadPlan plan;
    // Only the first card gets an importer, so only it can be opened, which opened[1] confirms
    // below.
    plan.cards[0].importer = &importer;
    plan.networkURL = QStringLiteral("smb://first/sd");
    // The worker writes result through a reference, so it must be joined before result is
    // returned.
    const auto readOnWorker = [&plan] {
        MemCardReadResult result;
        std::thread worker([&] { result = mfp_Util_MemCardRead(plan); });
        worker.join();
        return result;
    };

    MemCardReadResult result = readOnWorker();
    EXPECT_FALSE(result.mountFailed);
    EXPECT_TRUE(result.opened[0]);
    EXPECT_EQ(result.urls[0], QUrl::fromLocalFile(QStringLiteral("/run/gvfs/first")));
    EXPECT_FALSE(result.opened[1]);

    volumes->answers.clear();
    // The requests were not cleared, so the list holds one entry from each read; a retry on the
    // worker would add a third.
    result = readOnWorker();
    EXPECT_TRUE(result.mountFailed) << "the main thread asks the model for the next URL";
    EXPECT_FALSE(result.opened[0]);
    EXPECT_EQ(volumes->requests, QStringList({"first", "first"})) << "no second URL is tried on the worker";
    EXPECT_EQ(volumes->onMainThread, QList<bool>({false, false}));
}

} // namespace
