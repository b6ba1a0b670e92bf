#pragma once
// The float box and the 4-byte string box of the execute page: a 32-bit float
// as decimal text and as its four bytes in memory order (least significant
// first), written as 8 hexadecimal digits.
#include <optional>
#include <string>
#include <string_view>

namespace testconsole {

// The C library's general format at precision 6 ("%g"): 0.1 gives "0.1",
// 2 to the power 30 gives "1.07374e+09".
std::string FormatFloatGeneral(float value);

// A decimal number with optional sign, fraction and exponent, blanks around
// it allowed; nothing for anything else, or for a value no float can hold.
std::optional<float> ParseFloatText(std::string_view text);

// The four bytes of the float, upper-case hexadecimal, no separator.
std::string FloatToHexText(float value);

// The float whose bytes the hexadecimal text gives; bytes the text does not
// fill are zero.
float HexTextToFloat(std::string_view text);

}  // namespace testconsole
