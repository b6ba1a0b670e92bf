/*
 * Holds the administrator's login in fixed arrays, converting typed UTF-8 to code page 936. Every
 * copy it makes is zeroed: the temporary strings on each path, and the old fields before new text
 * goes in.
 */
#include "manager/core/admin_credentials.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/codepage.h"

namespace manager {
namespace {

void SecureZero(void* data, std::size_t size) {
    // Writing through volatile stops the compiler from dropping stores to memory that is never
    // read again.
    volatile char* p = static_cast<volatile char*>(data);
    while (size--)
        *p++ = 0;
}

void WipeString(std::string& s) {
    SecureZero(s.data(), s.size());
    s.clear();
}

}  // namespace

void KeepSecretsInProcess() {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void AdminCredentials::Wipe() {
    SecureZero(userName.data(), userName.size());
    SecureZero(password.data(), password.size());
}

LoginCheck StoreLogin(AdminCredentials& credentials, std::string_view userUtf8,
                      std::string_view passwordUtf8) {
    if (userUtf8.empty() || passwordUtf8.empty())
        return LoginCheck::kEmpty;
    std::optional<std::string> user = platform::Utf8ToCp936(userUtf8);
    std::optional<std::string> password = platform::Utf8ToCp936(passwordUtf8);
    LoginCheck result = LoginCheck::kAccepted;
    if (!user || !password || user->empty() || password->empty()) {
        result = LoginCheck::kEmpty;
    } else if (user->size() > kCredentialBytes || password->size() > kCredentialBytes) {
        result = LoginCheck::kTooLong;
    } else {
        // Zeroing first keeps the padding clean: when "administrator" is replaced by "bob", zeros
        // follow the three new bytes. On refusal the stored credentials stay untouched.
        credentials.Wipe();
        std::copy(user->begin(), user->end(), credentials.userName.begin());
        std::copy(password->begin(), password->end(), credentials.password.begin());
    }
    if (user)
        WipeString(*user);
    if (password)
        WipeString(*password);
    return result;
}

}  // namespace manager
