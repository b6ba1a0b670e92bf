/*
 * Stores the execute history in QSettings as an array group of fileName and parameters pairs. The
 * constructor loads the list once, and Remember changes it in memory and then rewrites the whole
 * group. Each new ExecuteHistory reads the settings again.
 */
#include "testconsole/execute_history.h"

#include <QSettings>

namespace testconsole {
namespace {

constexpr char kGroup[] = "executeHistory";

QSettings UserSettings() {
    return QSettings("trelvik", "trelvik");
}

}  // namespace

ExecuteHistory::ExecuteHistory() {
    QSettings settings = UserSettings();
    const int count = settings.beginReadArray(kGroup);
    // Stored entries past kMaxEntries are ignored.
    for (int i = 0; i < count && entries_.size() < kMaxEntries; ++i) {
        settings.setArrayIndex(i);
        entries_.append(
            {settings.value("fileName").toString(), settings.value("parameters").toString()});
    }
    settings.endArray();
}

void ExecuteHistory::Remember(const ExecuteHistoryEntry& entry) {
    // Any equal entry, meaning the same file and the same parameters, is removed, so the run
    // appears only once.
    entries_.removeAll(entry);
    entries_.prepend(entry);
    while (entries_.size() > kMaxEntries)
        entries_.removeLast();
    QSettings settings = UserSettings();
    // The group is removed first so that no old indices past the new size remain.
    settings.remove(kGroup);
    settings.beginWriteArray(kGroup, static_cast<int>(entries_.size()));
    for (int i = 0; i < entries_.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue("fileName", entries_[i].fileName);
        settings.setValue("parameters", entries_[i].parameters);
    }
    settings.endArray();
}

}  // namespace testconsole
