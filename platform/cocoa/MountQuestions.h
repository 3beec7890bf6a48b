#pragma once

// The answers one server mount gives its GIO mount operation while it runs:
// the password question goes to the credential prompt installed with
// VolumeMonitor::setCredentialPrompt (without one, or when the prompt is
// cancelled, the operation is aborted); other questions (an unknown host
// key, a certificate) are always aborted. The password is handed to the
// operation and wiped from our copies; it is never logged, and it is saved
// only when the user asked and the volume layer offers its own store.
// Used on the mounting thread.

#include <QString>

typedef struct _GMountOperation GMountOperation;

class MountQuestions {
public:
    MountQuestions(GMountOperation* operation, QString defaultUser);
    ~MountQuestions();
    MountQuestions(const MountQuestions&) = delete;
    MountQuestions& operator=(const MountQuestions&) = delete;

    // The user cancelled, or a question was refused.
    bool cancelledByUser() const { return mCancelled; }

private:
    static void askPassword(GMountOperation* operation, const char* message, const char* defaultUser,
        const char* defaultDomain, int flags, void* data);
    static void askQuestion(GMountOperation* operation, const char* message, const char** choices, void* data);

    GMountOperation* mOperation;
    QString mDefaultUser;
    bool mCancelled = false;
};
