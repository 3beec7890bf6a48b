#pragma once

// Collects the warnings (and worse) Qt and our logging categories write while
// it lives; they still go on to the handler installed before.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

class WarningCapture {
public:
    WarningCapture()
    {
        current() = this;
        previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    QStringList warnings() const
    {
        QMutexLocker lock(&mutex);
        return seen;
    }

private:
    // Messages may come from worker threads.
    static std::atomic<WarningCapture*>& current()
    {
        static std::atomic<WarningCapture*> capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (WarningCapture* capture = current()) {
            if (type != QtDebugMsg && type != QtInfoMsg) {
                QMutexLocker lock(&capture->mutex);
                capture->seen.append(QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ")
                                     + message);
            }
            if (const QtMessageHandler next = capture->previous.load())
                next(type, context, message);
        }
    }

    std::atomic<QtMessageHandler> previous = nullptr;
    mutable QMutex mutex;
    QStringList seen;
};
