#pragma once

// Names of the widget kit's notifications on the default centre.

// An animator ended on its own or jumped to its last frame; object: the
// Animator.
inline constexpr const char* kdAnimationFinished = "dAnimationFinished";
// A right-side box changed its frame; object: the box (as a const QWidget*).
inline constexpr const char* kMFPRightSubViewReized = "MFPRightSubViewReized";
// The search panel's disclosure box opened or closed; object: the box (as
// a const QWidget*); userInfo kDisclosureOpenKey: non-zero while open.
inline constexpr const char* kMFPDisclosureViewOpenCloseNotification = "MFPDisclosureViewOpenCloseNotification";
inline constexpr const char* kDisclosureOpenKey = "open";
