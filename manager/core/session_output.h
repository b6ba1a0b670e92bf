#pragma once
// The client connections of a walk as a list, one row per connection in the
// tree's order, with the values the tree shows: CSV (RFC 4180, CRLF line
// ends), JSON (RFC 8259) or an aligned table. kestrinctl sessions prints
// them and the console exports them. The column names are a data format,
// not texts: they stay as they are in every language.
#include <string>
#include <vector>

#include "manager/core/walk.h"

namespace manager {

// Keeps the rows of a walk.
class SessionCollector : public WalkSink {
public:
    bool Restart(TreeNode root) override;
    bool AddModule(int module, TreeNode node) override;
    bool AddConnection(SessionRow row) override;

    const std::vector<SessionRow>& Rows() const { return rows_; }

private:
    std::vector<SessionRow> rows_;
};

std::string SessionsToCsv(const std::vector<SessionRow>& rows);
// An array of objects with the CSV's columns as keys; numbers as numbers and
// process_ids as an array of them.
std::string SessionsToJson(const std::vector<SessionRow>& rows);
std::string SessionsToTable(const std::vector<SessionRow>& rows);

}  // namespace manager
