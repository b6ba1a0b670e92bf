/*
 * Turns what the user typed into the exact leaf text the tree shows, so that 4294967295 is
 * searched for as -1.
 */
#include "manager/core/tree_search.h"

#include "manager/core/disconnect_target.h"
#include "manager/core/node_text.h"

namespace manager {

std::optional<TreeSearch> ParseTreeSearch(std::string_view typed) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = typed.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    // Trims blanks at both ends; an all-blank entry was already refused.
    typed = typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1);
    // Address spellings are tried first, so text that both parsers accept is searched for as an
    // address.
    if (const auto address = ParseAdapterAddress(typed))
        return TreeSearch{TreeSearch::kAddress, AdapterAddressText(*address)};
    if (const auto id = ProcessIdFromText(typed))
        return TreeSearch{TreeSearch::kProcessId, ProcessIdText(*id)};
    return std::nullopt;
}

}  // namespace manager
