// The program's entry: touch the usage counts, turn a pending push-scan event
// into launch words, and run the application.

#include "MFPPCInfoManager.h"
#include "mfpMain.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <vector>

int main(int argc, char** argv)
{
    // The usage-count store exists before anything can count.
    MFPPCInfoManager::sharedMFPPCInfoManager();

    QStringList processWords;
    for (int i = 0; i < argc; ++i)
        processWords.append(QFile::decodeName(argv[i]));
    const LaunchArguments launch = mfpLaunchArguments(processWords);
    if (!launch.fromEvent)
        return mfpMain(argc, argv, nullptr);

    // The event's words replace the arguments; they live until the process ends.
    std::vector<QByteArray> storage;
    for (const QString& word : launch.words)
        storage.push_back(QFile::encodeName(word));
    std::vector<char*> words;
    for (QByteArray& word : storage)
        words.push_back(word.data());
    words.push_back(nullptr);
    int count = static_cast<int>(storage.size());
    return mfpMain(count, words.data(), launch.block ? &*launch.block : nullptr);
}
