#pragma once
// A UTF-8 text as a JSON string (RFC 8259): quotes, backslashes and control
// characters escaped, everything else as it is.
#include <string>
#include <string_view>

namespace manager {

void AppendJsonString(std::string_view text, std::string& out);

}  // namespace manager
