#pragma once
// The administrator's login for force-disconnects: held in memory only for
// the run, never written anywhere, wiped when its owner goes away.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace manager {

inline constexpr std::size_t kCredentialBytes = 100;

struct AdminCredentials {
    // Code page 936 text padded with zero bytes; 100 bytes of text leave no
    // terminator.
    std::array<char, kCredentialBytes> userName{};
    std::int32_t remember = 0;
    std::array<char, kCredentialBytes> password{};

    AdminCredentials() = default;
    AdminCredentials(const AdminCredentials&) = delete;
    AdminCredentials& operator=(const AdminCredentials&) = delete;
    ~AdminCredentials() { Wipe(); }

    void Wipe();
};

// Keeps a password that this process holds out of core files and away from
// other processes (no core file, no attaching). Call it before a password
// is typed or read.
void KeepSecretsInProcess();

enum class LoginCheck { kAccepted, kEmpty, kTooLong };

// Checks typed UTF-8 entries as the login dialog does (lengths counted in
// code page 936 bytes). On Accepted, both fields are cleared and replaced.
// Text that has no code page 936 form is refused as Empty would be: it could
// not reach the key service as typed.
LoginCheck StoreLogin(AdminCredentials& credentials, std::string_view userUtf8,
                      std::string_view passwordUtf8);

}  // namespace manager
