#pragma once
// The file names and parameter texts of the last runs of the execute page,
// newest first, kept per user in the desktop's configuration folder
// (trelvik/trelvik.conf there), so that they survive the program.
#include <QList>
#include <QString>

namespace testconsole {

struct ExecuteHistoryEntry {
    QString fileName;
    QString parameters;
    bool operator==(const ExecuteHistoryEntry&) const = default;
};

class ExecuteHistory {
public:
    static constexpr int kMaxEntries = 20;

    // Reads what the last run of the program left.
    ExecuteHistory();

    const QList<ExecuteHistoryEntry>& Entries() const { return entries_; }

    // Puts the run first (moving it up when it is there already), forgets
    // the oldest past 20, and writes the list back.
    void Remember(const ExecuteHistoryEntry& entry);

private:
    QList<ExecuteHistoryEntry> entries_;
};

}  // namespace testconsole
