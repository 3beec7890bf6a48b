// The network card drive's password window answering a GIO mount operation
// the way a server's question reaches it: asked on the mounting thread,
// answered in the window on the main thread. The user, the domain only when
// asked for, the password, and "Remember password" only where the keyring is
// offered; Cancel aborts the mount; the typed password is in no log line.

#include "MountQuestions.h"
#include "NetworkPasswordPrompt.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLoggingCategory>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#undef signals
#include <gio/gio.h>

namespace {

const QString kPassword = QStringLiteral("Tr0ub4dor&3-card");

QStringList* gLogged = nullptr;

void recordMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (gLogged)
        gLogged->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

// The operation's replies: the first one, and how many came.
struct Replies {
    std::atomic<int> first = -1;
    std::atomic<int> count = 0;
};

void recordReply(GMountOperation*, GMountOperationResult result, gpointer data)
{
    auto* replies = static_cast<Replies*>(data);
    if (replies->count++ == 0)
        replies->first = int(result);
}

struct PasswordCase {
    const char* name;
    int flags; // GAskPasswordFlags
    bool accept;
    bool remember;
    GMountOperationResult reply;
    GPasswordSave save;
    const char* domain; // what the operation holds afterwards
};

class NetworkPassword : public ::testing::TestWithParam<PasswordCase> {
protected:
    void SetUp() override
    {
        dialogs = &ScriptedDialogs::install();
        NetworkPasswordPrompt::install();
        operation = g_mount_operation_new();
        g_signal_connect(operation, "reply", G_CALLBACK(recordReply), &replies);
        gLogged = &logged;
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        previousHandler = qInstallMessageHandler(recordMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        gLogged = nullptr;
        g_object_unref(operation);
        VolumeMonitor::setCredentialPrompt({});
        DialogService::setSharedForTest(nullptr);
    }

    // The server's question, emitted on a worker as a mount's own thread
    // would; the main thread turns its events until the answer is given.
    void askOnWorker(int flags)
    {
        MountQuestions questions(operation, QStringLiteral("guest"));
        std::atomic<bool> done = false;
        std::thread worker([&] {
            g_signal_emit_by_name(operation, "ask-password", "Password required for share MEMORYCARD on tessaro-mfp",
                "", "WORKGROUP", GAskPasswordFlags(flags));
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        cancelled = questions.cancelledByUser();
    }

    ScriptedDialogs* dialogs = nullptr;
    GMountOperation* operation = nullptr;
    Replies replies;
    bool cancelled = false;
    QStringList logged;
    QtMessageHandler previousHandler = nullptr;
};

TEST_P(NetworkPassword, TheWindowAnswersTheMountOperation)
{
    const PasswordCase& c = GetParam();
    bool domainShown = false;
    bool rememberShown = false;
    QString offeredUser;
    dialogs->expectDialog(QStringLiteral("NetworkPasswordDialog"), [&](QDialog& dialog) {
        offeredUser = dialog.findChild<QLineEdit*>(QStringLiteral("user"))->text();
        dialog.findChild<QLineEdit*>(QStringLiteral("user"))->setText(QStringLiteral("reader"));
        auto* domain = dialog.findChild<QLineEdit*>(QStringLiteral("domain"));
        domainShown = domain;
        if (domain)
            domain->setText(QStringLiteral("OFFICE"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        password->setText(kPassword);
        auto* remember = dialog.findChild<QCheckBox*>(QStringLiteral("remember"));
        rememberShown = remember;
        if (remember)
            remember->setChecked(c.remember);
        return c.accept ? QDialog::Accepted : QDialog::Rejected;
    });
    askOnWorker(c.flags);

    EXPECT_EQ(offeredUser, QStringLiteral("guest")) << "the URL's user name is the default";
    EXPECT_EQ(domainShown, bool(c.flags & G_ASK_PASSWORD_NEED_DOMAIN));
    EXPECT_EQ(rememberShown, bool(c.flags & G_ASK_PASSWORD_SAVING_SUPPORTED));
    QCoreApplication::processEvents();
    EXPECT_EQ(replies.first, int(c.reply));
    EXPECT_EQ(replies.count, 1) << "answered once";
    EXPECT_EQ(cancelled, !c.accept);
    if (c.accept) {
        EXPECT_STREQ(g_mount_operation_get_username(operation), "reader");
        EXPECT_EQ(QString::fromUtf8(g_mount_operation_get_password(operation)), kPassword);
        EXPECT_STREQ(g_mount_operation_get_domain(operation), c.domain);
        EXPECT_EQ(g_mount_operation_get_password_save(operation), c.save);
    } else {
        EXPECT_EQ(g_mount_operation_get_password(operation), nullptr) << "a cancelled window hands over nothing";
    }
    ASSERT_FALSE(logged.isEmpty()) << "the question is logged";
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains(kPassword)) << qPrintable(line);
}

constexpr int kUserAndPassword = G_ASK_PASSWORD_NEED_USERNAME | G_ASK_PASSWORD_NEED_PASSWORD;

INSTANTIATE_TEST_SUITE_P(Card, NetworkPassword,
    ::testing::Values(
        PasswordCase{"answered", kUserAndPassword, true, false, G_MOUNT_OPERATION_HANDLED, G_PASSWORD_SAVE_NEVER, nullptr},
        PasswordCase{"withDomain", kUserAndPassword | G_ASK_PASSWORD_NEED_DOMAIN, true, false,
            G_MOUNT_OPERATION_HANDLED, G_PASSWORD_SAVE_NEVER, "OFFICE"},
        PasswordCase{"rememberedInTheKeyring", kUserAndPassword | G_ASK_PASSWORD_SAVING_SUPPORTED, true, true,
            G_MOUNT_OPERATION_HANDLED, G_PASSWORD_SAVE_PERMANENTLY, nullptr},
        PasswordCase{"notRememberedUnlessAsked", kUserAndPassword | G_ASK_PASSWORD_SAVING_SUPPORTED, true, false,
            G_MOUNT_OPERATION_HANDLED, G_PASSWORD_SAVE_NEVER, nullptr},
        PasswordCase{"cancelled", kUserAndPassword | G_ASK_PASSWORD_SAVING_SUPPORTED, false, true,
            G_MOUNT_OPERATION_ABORTED, G_PASSWORD_SAVE_NEVER, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A worker still waiting for the window when the main thread must wait for
// it (the card panel going away) is let go with Cancel.
TEST_F(NetworkPassword, AQuestionStillWaitingIsCancelledBeforeTheMainThreadWaits)
{
    MountQuestions questions(operation, QString());
    std::thread worker([&] {
        g_signal_emit_by_name(operation, "ask-password", "", "", "", GAskPasswordFlags(kUserAndPassword));
    });
    // The question is posted but the main thread never turns its events:
    // without the cancel the join below would never return.
    while (replies.count == 0) {
        NetworkPasswordPrompt::cancelWaiting();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(replies.first, int(G_MOUNT_OPERATION_ABORTED));
    EXPECT_TRUE(questions.cancelledByUser());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "the late question shows no window";
}

} // namespace
