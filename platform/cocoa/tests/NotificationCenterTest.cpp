#include "NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Notifications, ReachObserversInRegistrationOrderFilteredByNameAndSender)
{
    NotificationCenter center;
    QObject first;
    QObject second;
    int sender = 0;
    int otherSender = 0;
    QStringList log;
    center.addObserver(&first, QStringLiteral("MFPChengeCategory"), nullptr,
                       [&](const Notification& n) { log << QStringLiteral("first:") + n.userInfo.value(QStringLiteral("k")).toString(); });
    center.addObserver(&second, QStringLiteral("MFPChengeCategory"), &sender,
                       [&](const Notification&) { log << QStringLiteral("second"); });
    center.addObserver(&second, QString(), nullptr, [&](const Notification& n) { log << QStringLiteral("any:") + n.name; });

    center.post(QStringLiteral("MFPChengeCategory"), &otherSender, {{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(log, (QStringList{QStringLiteral("first:v"), QStringLiteral("any:MFPChengeCategory")}));
    log.clear();
    center.post(QStringLiteral("MFPChengeCategory"), &sender);
    EXPECT_EQ(log, (QStringList{QStringLiteral("first:"), QStringLiteral("second"), QStringLiteral("any:MFPChengeCategory")}));
}

TEST(Notifications, ObserverRemovedDuringDeliveryIsNotCalledAgain)
{
    NotificationCenter center;
    QObject remover;
    auto victim = std::make_unique<QObject>();
    int victimCalls = 0;
    center.addObserver(&remover, QStringLiteral("n"), nullptr, [&](const Notification&) { victim.reset(); });
    center.addObserver(victim.get(), QStringLiteral("n"), nullptr, [&](const Notification&) { ++victimCalls; });
    center.post(QStringLiteral("n"));
    center.post(QStringLiteral("n"));
    EXPECT_EQ(victimCalls, 0) << "a destroyed observer is removed even in the middle of a post";
}

TEST(Notifications, ExplicitRemovalByNameKeepsOtherNames)
{
    NotificationCenter center;
    QObject observer;
    QStringList log;
    center.addObserver(&observer, QStringLiteral("a"), nullptr, [&](const Notification&) { log << QStringLiteral("a"); });
    center.addObserver(&observer, QStringLiteral("b"), nullptr, [&](const Notification&) { log << QStringLiteral("b"); });
    center.removeObserver(&observer, QStringLiteral("a"));
    center.post(QStringLiteral("a"));
    center.post(QStringLiteral("b"));
    EXPECT_EQ(log, QStringList{QStringLiteral("b")});
}

// At the end of the process a center can go before an observer, or drop
// every registration first (the teardown): the observer's end must not
// reach back into it, nor a later post reach the observer.
TEST(Notifications, AnObserverThatOutlivesItsRegistrationsLeavesTheCenterAlone)
{
    for (const bool centerGoes : {true, false}) {
        SCOPED_TRACE(centerGoes ? "the center goes first" : "every registration goes first");
        auto observer = std::make_unique<QObject>();
        auto center = std::make_unique<NotificationCenter>();
        int calls = 0;
        center->addObserver(observer.get(), QStringLiteral("n"), nullptr, [&calls](const Notification&) { ++calls; });
        if (centerGoes) {
            center.reset();
        } else {
            center->removeAllObservers();
            center->post(QStringLiteral("n"));
        }
        observer.reset();
        EXPECT_EQ(calls, 0);
    }
}

} // namespace
