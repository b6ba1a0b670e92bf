#pragma once
// Where the site and mail links lead. The maker is a placeholder on reserved
// example domains until a real one is named.
namespace testconsole::links {

inline constexpr const char* kMakerName = "Example Devices";
inline constexpr const char* kSiteText = "http://www.example.com";
inline constexpr const char* kSiteUrl = "http://www.example.com/";
inline constexpr const char* kMailText = "support@example.com";
inline constexpr const char* kMailUrl = "mailto:support@example.com";

}  // namespace testconsole::links
