// Server volumes: the server name of a drive URL, and the mount request
// that the backend sees, which never carries the credentials of the URL.
// Removable volumes: read once, read again only after a change.

#include "VolumeMonitor.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RecordingBackend final : public VolumeMonitor::Backend {
public:
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override { return {}; }
    QList<VolumeMonitor::MountedVolume> removableVolumes() override
    {
        ++removableReads;
        return removable;
    }
    QList<VolumeMonitor::MountedVolume> removable;
    int removableReads = 0;
    StatusCode mount(const QUrl& url, const QString& user, QString* rootPath) override
    {
        mountedURL = url;
        offeredUser = user;
        *rootPath = QStringLiteral("/run/user/1000/gvfs/smb-share:server=card,share=sd");
        return kNoErr;
    }
    QUrl mountedURL;
    QString offeredUser;
};

TEST(VolumeServerName, IsTheUpperCasedHostWithoutUserOrPort)
{
    struct Row {
        const char* url;
        const char* server;
    };
    const Row rows[] = {
        {"smb://card.local/sd", "CARD.LOCAL"},
        {"smb://guest@card.local/sd", "CARD.LOCAL"},
        {"smb://user:secret@Card.Local:445/sd", "CARD.LOCAL"},
        {"smb://card", "CARD"},
        {"card/sd", "CARD"},
        {"smb://host/share@2", "HOST"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VolumeMonitor::serverName(QString::fromLatin1(row.url)), QLatin1String(row.server)) << row.url;
}

class ServerMount : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<RecordingBackend>();
        backend = owned.get();
        VolumeMonitor::setBackendForTest(std::move(owned));
    }
    void TearDown() override { VolumeMonitor::setBackendForTest(nullptr); }
    RecordingBackend* backend = nullptr;
};

TEST_F(ServerMount, CredentialsInTheURLNeverReachTheMount)
{
    QString root;
    EXPECT_EQ(VolumeMonitor::mountServerVolumeSync(QUrl(QStringLiteral("smb://reader:pa55@card.local/sd")), &root),
        kNoErr);
    EXPECT_FALSE(backend->mountedURL.toString().contains(QStringLiteral("pa55")));
    EXPECT_TRUE(backend->mountedURL.userInfo().isEmpty());
    EXPECT_EQ(backend->mountedURL.host(), QStringLiteral("card.local"));
    // The user name is only offered as the prompt's default.
    EXPECT_EQ(backend->offeredUser, QStringLiteral("reader"));
    EXPECT_TRUE(root.endsWith(QStringLiteral("share=sd")));
}

QStringList* gLogged = nullptr;

void recordMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (gLogged)
        gLogged->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

TEST_F(ServerMount, TheLogNamesTheServerButNoCredentials)
{
    QStringList logged;
    gLogged = &logged;
    QLoggingCategory::setFilterRules(QStringLiteral("tessaro.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    QString root;
    VolumeMonitor::mountServerVolumeSync(QUrl(QStringLiteral("smb://reader:pa55@card.local/sd")), &root);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    gLogged = nullptr;

    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("card.local")));
    for (const QString& line : logged) {
        EXPECT_FALSE(line.contains(QStringLiteral("pa55"))) << qPrintable(line);
        EXPECT_FALSE(line.contains(QStringLiteral("reader"))) << qPrintable(line);
    }
}

TEST_F(ServerMount, RemovableVolumesAreReadAgainOnlyAfterAChange)
{
    backend->removable = {{QStringLiteral("/media/user/CARD"), {}, QStringLiteral("CARD"), QStringLiteral("/dev/sdb1")}};
    const int before = backend->removableReads;
    EXPECT_TRUE(VolumeMonitor::isRemovableVolumeMounted(QStringLiteral("/media/user/CARD/")));
    backend->removable.clear();
    EXPECT_TRUE(VolumeMonitor::isRemovableVolumeMounted(QStringLiteral("/media/user/CARD")))
        << "no change was signalled yet";
    EXPECT_EQ(backend->removableReads, before + 1);

    VolumeMonitor::volumesChanged();
    EXPECT_FALSE(VolumeMonitor::isRemovableVolumeMounted(QStringLiteral("/media/user/CARD")));
    EXPECT_EQ(backend->removableReads, before + 2);
}

TEST_F(ServerMount, AURLWithoutServerIsRefused)
{
    QString root;
    EXPECT_EQ(VolumeMonitor::mountServerVolumeSync(QUrl(QStringLiteral("/media/card")), &root), kParamErr);
    EXPECT_EQ(VolumeMonitor::mountServerVolumeSync(QUrl(), &root), kParamErr);
    EXPECT_TRUE(backend->mountedURL.isEmpty());
}

} // namespace
