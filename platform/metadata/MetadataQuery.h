#pragma once

// The desktop's file index, asked for files under one folder: by suffix,
// name keyword and content-change date. Results come in batches and then
// exactly one "finished", all on the main thread. The index is Tracker 3's
// file miner; where it does not answer, callers walk the folders themselves.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct MetadataRequest {
    QString root;               // absolute folder; results lie below it
    QStringList suffixes;       // lower-case, compared ignoring case
    QString nameKeyword;        // empty: no name condition
    bool caseSensitive = false;
    // Both present: the change date lies strictly between them.
    std::optional<QDateTime> changedAfter;
    std::optional<QDateTime> changedBefore;
    bool matchAll = true;       // name and date conditions: all, or any one
};

class MetadataQuery {
public:
    using Batch = std::function<void(const QStringList& paths)>;
    using Finished = std::function<void()>;

    virtual ~MetadataQuery();

    // Whether the index answers on the session bus.
    static bool isAvailable();
    // The index's query, or the test's.
    static std::unique_ptr<MetadataQuery> create();
    // Test hook: what create() makes and whether isAvailable() answers yes;
    // an empty factory restores the index.
    static void setFactoryForTest(std::function<std::unique_ptr<MetadataQuery>()> factory);

    // False when the query does not start (no batch or end follows then).
    virtual bool start(const MetadataRequest& request, Batch batch, Finished finished) = 0;
    // No batch and no "finished" arrive after this.
    virtual void stop() = 0;
};
