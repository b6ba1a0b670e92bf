#pragma once
// The float box and the 4-byte string box of the execute page: a 32-bit float
// as decimal text and as its four bytes in memory order (least significant
// first), written as 8 hexadecimal digits.
#include <optional>
#include <string>
#include <string_view>

namespace testconsole {

// The C library's general format at precision 6 ("%g"): 0.1 gives "0.1",
// 2 to the power 30 gives "1.07374e+09"; infinities give "inf" and "-inf",
// the usual quiet NaN "nan" (or "-nan"), any other NaN "nan(0x<mantissa>)".
// ParseFloatText reads every one of them back.
std::string FormatFloatGeneral(float value);

// What strtof reads in the C locale, the whole text but for blanks around it:
// decimal or hexadecimal notation that rounds to a float (3.4028235e38, the
// largest float as printed, included), "inf" and "nan" in their spellings,
// and the NaN form above with its mantissa. Nothing for anything else, such
// as "+-1", or for a value beyond the largest float.
std::optional<float> ParseFloatText(std::string_view text);

// The four bytes of the float, upper-case hexadecimal, no separator.
std::string FloatToHexText(float value);

// The float whose bytes the hexadecimal text gives; bytes the text does not
// fill are zero.
float HexTextToFloat(std::string_view text);

}  // namespace testconsole
