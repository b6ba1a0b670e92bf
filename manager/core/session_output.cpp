/*
 * Turns the rows a walk collected into CSV, JSON or an aligned table. SessionCollector keeps each
 * connection row the walk hands it and drops them all when a walk restarts. All three formatters
 * take their cells from FieldsOf, so every format shows the same strings. kColumns supplies the
 * header or keys, and kNumber decides which cells are bare JSON numbers and which are
 * right-aligned in the table.
 */
#include "manager/core/session_output.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "manager/core/json_text.h"
#include "manager/core/node_text.h"

namespace manager {
namespace {

constexpr std::size_t kColumnCount = 9;
// This order is the column order in all three formats and must match the order in which FieldsOf
// builds its fields.
constexpr std::array<const char*, kColumnCount> kColumns = {
    "module",          "open",   "current",   "max",        "address",
    "last_connection", "shared", "use_state", "process_ids"};
// Which columns hold one number; process_ids holds several.
constexpr std::array<bool, kColumnCount> kNumber = {true,  false, true, true, false,
                                                    false, true,  true, false};
// process_ids is the last column; JSON writes it as an array instead of using its space-joined
// field.
constexpr std::size_t kProcessIds = kColumnCount - 1;

using Fields = std::array<std::string, kColumnCount>;

// Ids go through ProcessIdText, so they carry the tree's signed form; a row with no ids gives an
// empty string.
std::string JoinProcessIds(const SessionRow& row, char separator) {
    std::string out;
    for (std::uint32_t id : row.processIds) {
        if (!out.empty())
            out += separator;
        out += ProcessIdText(id);
    }
    return out;
}

Fields FieldsOf(const SessionRow& row) {
    const keyclient::ConnectionRecord& c = row.connection;
    return {std::to_string(row.module),
            row.moduleRecord.openMode ? "shared" : "private",
            std::to_string(TreeNumber(row.moduleRecord.currentConnections)),
            std::to_string(TreeNumber(row.moduleRecord.maxConnections)),
            AdapterAddressText(c.adapterAddress),
            ConnectTimeValue(c.lastConnectTime),
            std::to_string(TreeNumber(c.processCount)),
            std::to_string(int{c.useState}),
            JoinProcessIds(row, ' ')};
}

void AppendCsvField(std::string_view field, std::string& out) {
    // Quoting is needed only for a comma, quote, CR or LF; inside quotes each quote is doubled, so
    // a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Cells is either kColumns, for the header, or a Fields row; both are indexed 0 to 8 as text.
template <typename Cells>
void AppendCsvLine(const Cells& cells, std::string& out) {
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        if (i)
            out += ',';
        AppendCsvField(cells[i], out);
    }
    out += "\r\n";
}

}  // namespace

bool SessionCollector::Restart(TreeNode) {
    rows_.clear();
    return true;
}

bool SessionCollector::AddModule(int, TreeNode) {
    return true;
}

bool SessionCollector::AddConnection(SessionRow row) {
    rows_.push_back(std::move(row));
    return true;
}

std::string SessionsToCsv(const std::vector<SessionRow>& rows) {
    std::string out;
    AppendCsvLine(kColumns, out);
    for (const SessionRow& row : rows)
        AppendCsvLine(FieldsOf(row), out);
    return out;
}

std::string SessionsToJson(const std::vector<SessionRow>& rows) {
    std::string out = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",\n  {" : "\n  {";
        const Fields fields = FieldsOf(rows[r]);
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            if (i)
                out += ',';
            AppendJsonString(kColumns[i], out);
            out += ':';
            if (i == kProcessIds) {
                out += '[' + JoinProcessIds(rows[r], ',') + ']';
            } else if (kNumber[i]) {
                // Number cells are decimal text from to_string, which is already a valid JSON
                // number.
                out += fields[i];
            } else {
                AppendJsonString(fields[i], out);
            }
        }
        out += '}';
    }
    // An empty list prints as [] on one line.
    out += rows.empty() ? "]\n" : "\n]\n";
    return out;
}

std::string SessionsToTable(const std::vector<SessionRow>& rows) {
    std::vector<Fields> lines;
    lines.reserve(rows.size() + 1);
    // The header row is built as Fields so that the column names count toward the widths like any
    // other cell.
    lines.push_back({});
    std::copy(kColumns.begin(), kColumns.end(), lines.front().begin());
    for (const SessionRow& row : rows)
        lines.push_back(FieldsOf(row));
    // Every value is ASCII: a byte is a column on the terminal.
    std::array<std::size_t, kColumnCount> width{};
    for (const Fields& line : lines) {
        for (std::size_t i = 0; i < kColumnCount; ++i)
            width[i] = std::max(width[i], line[i].size());
    }
    std::string out;
    for (const Fields& line : lines) {
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            const std::string& cell = line[i];
            // width[i] is the maximum over all lines, so pad cannot underflow: a width of 7 and
            // the cell "12" give 5.
            const std::size_t pad = width[i] - cell.size();
            if (i)
                out += "  ";
            // Numbers are padded on the left so they right-align, and text is padded on the right;
            // the last column gets no trailing padding, so lines end without spaces.
            if (kNumber[i])
                out.append(pad, ' ');
            out += cell;
            if (!kNumber[i] && i + 1 < kColumnCount)
                out.append(pad, ' ');
        }
        out += '\n';
    }
    return out;
}

}  // namespace manager
