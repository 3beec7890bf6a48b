// Mounting the network card drive: a volume mounted at once is handed over
// in the same refresh, one mounted already is found by its server, and a
// failure asks once for another URL.

#include "VolumeMonitor.h"
#include "mfpUtilCard.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

class FakeVolumes final : public VolumeMonitor::Backend {
public:
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override { return mounted; }
    StatusCode mount(const QUrl& url, const QString&, QString* rootPath) override
    {
        requests << url.host();
        const auto answer = answers.value(url.host(), kIoErr);
        if (answer == kNoErr)
            *rootPath = QStringLiteral("/run/gvfs/") + url.host();
        return answer;
    }
    QMap<QString, StatusCode> answers;
    QList<VolumeMonitor::MountedVolume> mounted;
    QStringList requests;
};

class NetworkCardDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    volumes->answers.insert(QStringLiteral("second"), kNoErr);
    EXPECT_EQ(mfp_Util_MountNetworkCardDrive(QStringLiteral("smb://first/sd"), retry),
        QUrl::fromLocalFile(QStringLiteral("/run/gvfs/second")));
    EXPECT_EQ(volumes->requests, QStringList({"first", "second"}));

    volumes->answers.clear();
    volumes->requests.clear();
    EXPECT_EQ(mfp_Util_MountNetworkCardDrive(QStringLiteral("smb://first/sd"), retry), std::nullopt);
    EXPECT_EQ(volumes->requests, QStringList({"first", "second"}));
    EXPECT_EQ(retries, 2);
}

} // namespace
