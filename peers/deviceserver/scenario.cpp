/*
 * Reads an INI scenario file into a Scenario: a [server] section gives the developer, the number
 * of discovery answers, the enumeration behaviour and a device count, and each [deviceN] section
 * gives a record, a hexadecimal answer-to-reset and numbered fileK program lines. ParseProgram
 * turns one program line into a name, a kind and up to two numbers. Any bad value refuses the
 * whole file, with a message naming section and key in *error. AtrIdentifier derives each device's
 * name from its answer-to-reset, and FindProgram looks programs up by name in a loaded device.
 */
#include "peers/deviceserver/scenario.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "peers/deviceserver/hex_bytes.h"
#include "platform/ini_profile.h"

namespace deviceserver {
namespace {

// Limits a split answer to 1 to 64 segments.
constexpr std::uint32_t kMaxSegments = 64;
// 600000 ms, ten minutes: the ceiling for late delays, split pauses and duplicate delays.
constexpr std::uint32_t kMaxWaitMs = 600000;

// "NAME kind [value [pause]]", e.g. "ECHO echo", "NOEX status 0x6981",
// "LONG long 600", "SLOW late 11000", "PART split 3 300", "DUPL duplicate 300".
std::optional<Program> ParseProgram(const std::string& text) {
    // A missing token leaves its string empty and extra tokens are ignored, so each kind below
    // checks that the tokens it needs are present.
    std::istringstream in(text);
    Program program{};
    std::string kind, value, pause;
    in >> program.name >> kind >> value >> pause;
    // "TOOLONG echo" is refused here, and so is an empty line, whose name is empty.
    if (program.name.size() != 4)
        return std::nullopt;
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "010" gives 8; an empty or
    // non-numeric token gives 0.
    program.value = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
    program.pauseMs = static_cast<std::uint32_t>(std::strtoul(pause.c_str(), nullptr, 0));
    // echo and silent ignore any numbers; "split 3" fails because the pause token is empty, and
    // "split 0 10" fails the segment range.
    if (kind == "echo") {
        program.kind = ProgramKind::kEcho;
    } else if (kind == "status" && !value.empty()) {
        program.kind = ProgramKind::kStatus;
    } else if (kind == "silent") {
        program.kind = ProgramKind::kSilent;
    } else if (kind == "long" && !value.empty()) {
        program.kind = ProgramKind::kLong;
    } else if (kind == "late" && !value.empty() && program.value <= kMaxWaitMs) {
        program.kind = ProgramKind::kLate;
    } else if (kind == "split" && !pause.empty() && program.value >= 1 &&
               program.value <= kMaxSegments && program.pauseMs <= kMaxWaitMs) {
        program.kind = ProgramKind::kSplit;
    } else if (kind == "duplicate" && !value.empty() && program.value <= kMaxWaitMs) {
        program.kind = ProgramKind::kDuplicate;
    } else {
        // An unknown kind, or a known kind whose numbers fail its checks.
        return std::nullopt;
    }
    return program;
}

}  // namespace

// error must point to a string; it is written on every refusal.
std::optional<Scenario> LoadScenario(const std::string& file, std::string* error) {
    // A missing path or a directory is refused with "cannot read" before any key is read.
    if (!std::filesystem::is_regular_file(file)) {
        *error = "cannot read scenario " + file;
        return std::nullopt;
    }
    Scenario scenario;
    // Every string key is read through this one buffer, so each value is copied out before the
    // next read.
    char text[256];
    platform::ProfileString("server", "developer", "", text, sizeof text, file);
    scenario.developer = text;
    // Defaults to 1 and must lie in 1 to 16; 0 is refused.
    scenario.discoveryAnswers = platform::ProfileInt("server", "discovery_answers", 1, file);
    if (scenario.discoveryAnswers < 1 || scenario.discoveryAnswers > 16) {
        *error = "server/discovery_answers: expected 1 to 16";
        return std::nullopt;
    }
    // "records" is the default and leaves scenario.enumeration at its default kRecords; any other
    // word is refused.
    platform::ProfileString("server", "enumeration", "records", text, sizeof text, file);
    const std::string enumeration = text;
    if (enumeration == "too_small") {
        scenario.enumeration = EnumerationKind::kTooSmall;
    } else if (enumeration == "silent") {
        scenario.enumeration = EnumerationKind::kSilent;
    } else if (enumeration != "records") {
        *error = "server/enumeration: expected records, too_small or silent";
        return std::nullopt;
    }
    // With no devices key the device list stays empty, which still loads.
    const std::uint32_t count = platform::ProfileInt("server", "devices", 0, file);
    if (count > kMaxSimDevices) {
        *error = "at most 10 devices fit one enumeration reply";
        return std::nullopt;
    }
    // Sections are device1 to deviceN. Absent keys take defaults: version 0x20001, handle 0x100
    // plus the number (device1 gets 0x101), empty answer-to-reset.
    for (std::uint32_t i = 1; i <= count; ++i) {
        const std::string section = "device" + std::to_string(i);
        SimDevice device{};
        device.record.version = platform::ProfileInt(section.c_str(), "version", 0x20001, file);
        device.record.handle = platform::ProfileInt(section.c_str(), "handle", 0x100 + i, file);
        platform::ProfileString(section.c_str(), "atr", "", text, sizeof text, file);
        const auto atr = HexBytes(text);
        // An answer-to-reset over 64 bytes is refused; a shorter one leaves the rest of the
        // zero-initialised array at zero.
        if (!atr || atr->size() > sizeof device.record.atr) {
            *error = section + "/atr: expected at most 64 bytes as pairs of hexadecimal digits";
            return std::nullopt;
        }
        std::copy(atr->begin(), atr->end(), device.record.atr);
        // Computed from the whole 64-byte array after the copy, so the zero padding ends the
        // identifier.
        device.identifier = AtrIdentifier(device.record.atr);
        // Keys file1, file2 and so on are read until one yields zero characters, so a gap in the
        // numbering ends the list: with file1 and file3, file3 is never read.
        for (int k = 1;; ++k) {
            const std::string key = "file" + std::to_string(k);
            if (platform::ProfileString(section.c_str(), key.c_str(), "", text, sizeof text,
                                        file) == 0) {
                break;
            }
            auto program = ParseProgram(text);
            if (!program) {
                *error = section + "/" + key +
                         ": expected \"NAME echo|status N|silent|long N|late MS|split N MS|"
                         "duplicate MS\"";
                return std::nullopt;
            }
            // Repeated names are kept; FindProgram returns the first.
            device.programs.push_back(*program);
        }
        scenario.devices.push_back(device);
    }
    return scenario;
}

// Linear search; the pointer refers into device.programs and stays valid while that vector is
// unchanged.
const Program* FindProgram(const SimDevice& device, const std::string& name) {
    for (const Program& program : device.programs) {
        if (program.name == name)
            return &program;
    }
    return nullptr;
}

// T0 (atr[1]) holds the historical byte count in its low nibble; bits 0x10, 0x20 and 0x40 of T0
// and of each TD announce TA, TB and TC, and bit 0x80 a further TD. For "3B DF 11 22 20 33 ...":
// DF has two of those three bits, so at goes 2 to 4, its 0x80 makes atr[4] (20) the next indicator
// at 5, which announces one byte, so at reaches 6 where the historical bytes begin, giving
// "XYZ45678" in the tests.
std::string AtrIdentifier(const std::uint8_t (&atr)[64]) {
    constexpr std::size_t kSize = sizeof atr;
    const std::size_t historical = atr[1] & 0x0F;
    std::size_t at = 2;
    std::uint8_t indicator = atr[1];  // T0, then each TD
    for (;;) {
        // TA, TB and TC follow for their bits; TD for bit 0x80, naming the next ones.
        at += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(indicator & 0x70)));
        if ((indicator & 0x80) == 0)
            break;
        // A TD that would lie past the 64 bytes yields an empty identifier.
        if (at >= kSize)
            return {};
        indicator = atr[at++];
    }
    std::string identifier;
    // Starts at the eighth historical byte and stops at the historical count, the array end or a
    // zero byte; a count of 7 or less gives an empty string, and since the count is at most 15, at
    // most 8 characters.
    for (std::size_t i = 7; i < historical && at + i < kSize && atr[at + i] != 0; ++i)
        identifier += static_cast<char>(atr[at + i]);
    return identifier;
}

}  // namespace deviceserver
