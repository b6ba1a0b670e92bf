#pragma once
// Reading INI files the way the Windows profile functions do, so that
// configuration files written for the original programs read the same here.
// A file is ANSI text, read byte for byte, or UTF-16 after a byte-order mark,
// whose values come out in code page 936. Lines end in CR, LF or both; blanks,
// tabs and Ctrl-Z around names and values do not count.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The file is read as ReadRegularFile reads it (regular_file.h): one that is
// not a regular file or is larger than kMaxConfigFileBytes counts as missing.

// Integer value of [section] key in the file; `fallback` when the file, the
// section or the key is missing, or the value is empty once its quotes are
// removed as for the string. Takes leading blanks, an optional sign, an
// optional "0x" prefix, then digits up to the first other character. The
// result is the 32-bit value, as the Windows call returns it.
std::uint32_t ProfileInt(const char* section, const char* key, int fallback,
                         const std::string& file);

// String value of [section] key copied into `buffer` of `size` bytes, cut to
// size - 1 bytes and NUL-terminated; one pair of enclosing quotes, both double
// or both single, is removed. An empty value gives "". `fallback` (may be
// null, meaning "") when the file, the section or the key is missing.
// Returns the number of bytes copied, without the NUL.
std::size_t ProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                          std::size_t size, const std::string& file);

// The same lookups on text already in memory, for callers and tests that
// hold the file's contents.
std::uint32_t ProfileIntFromText(const char* section, const char* key, int fallback,
                                 const std::string& text);
std::size_t ProfileStringFromText(const char* section, const char* key, const char* fallback,
                                  char* buffer, std::size_t size, const std::string& text);

}  // namespace platform
