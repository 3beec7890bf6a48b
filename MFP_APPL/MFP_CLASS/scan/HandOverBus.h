#pragma once

// The hand-over of a push scan's folder between two instances on the user's
// session bus. The push-scan instance calls
//   org.tessaro.Tessaro4.Notifications.TSRNotificationName(a{sv} userInfo) -> a{sv} reply
// on the normal instance's object; "TSRSavePathForPushScan" holds the folder
// and the reply's "TSRNotificationReplyKey" is "YES" or "NO". The reply goes
// to the caller only. A call unanswered after 30 s is the no-answer path.
// Main thread only.

#include <QString>
#include <QVariantMap>

#include <functional>

namespace HandOverBus {

// The normal instance's name and object; the core claims and serves them.
inline constexpr char kNormalServiceName[] = "org.tessaro.Tessaro4";
inline constexpr char kObjectPath[] = "/org/tessaro/Tessaro4";
inline constexpr char kNotificationsInterface[] = "org.tessaro.Tessaro4.Notifications";
inline constexpr char kNotificationMethod[] = "TSRNotificationName";
inline constexpr char kSavePathKey[] = "TSRSavePathForPushScan";
inline constexpr char kReplyKey[] = "TSRNotificationReplyKey";
inline constexpr int kReplyTimeoutMs = 30'000;
// A longer folder path is refused by the receiver.
inline constexpr qsizetype kMaxPathBytes = 4096;

// The normal instance runs: org.tessaro.Tessaro4 has an owner on the bus.
bool normalInstanceAlive();
// The session bus answers.
bool busReachable();

enum class Answer { Reply, NoAnswer };
// Calls the normal instance with `folder`; `done` runs once from the event
// loop, with the reply's value ("YES", "NO", or empty when the key was
// missing), or with NoAnswer after an error reply, a lost bus or the
// timeout. False, and `done` never runs, when there is no bus.
bool sendFolder(const QString& folder, std::function<void(Answer answer, const QString& value)> done);

} // namespace HandOverBus
