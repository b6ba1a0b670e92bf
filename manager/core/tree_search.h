#pragma once
// What the console's find box looks for: an adapter address or a process
// id, typed in any of their usual spellings, turned into the text of the
// leaf that shows it.
#include <optional>
#include <string>
#include <string_view>

namespace manager {

struct TreeSearch {
    enum Leaf { kAddress, kProcessId } leaf;
    std::string text;  // exactly as the tree shows it
};

// Nothing when the typed text is neither an address nor a process id.
std::optional<TreeSearch> ParseTreeSearch(std::string_view typed);

}  // namespace manager
