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
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void AdminCredentials::Wipe() {
    SecureZero(user_name.data(), user_name.size());
    SecureZero(password.data(), password.size());
}

LoginCheck StoreLogin(AdminCredentials& credentials, std::string_view user_utf8,
                      std::string_view password_utf8) {
    if (user_utf8.empty() || password_utf8.empty())
        return LoginCheck::Empty;
    std::optional<std::string> user = platform::Utf8ToCp936(user_utf8);
    std::optional<std::string> password = platform::Utf8ToCp936(password_utf8);
    LoginCheck result = LoginCheck::Accepted;
    if (!user || !password || user->empty() || password->empty()) {
        result = LoginCheck::Empty;
    } else if (user->size() > kCredentialBytes || password->size() > kCredentialBytes) {
        result = LoginCheck::TooLong;
    } else {
        credentials.Wipe();
        std::copy(user->begin(), user->end(), credentials.user_name.begin());
        std::copy(password->begin(), password->end(), credentials.password.begin());
    }
    if (user)
        WipeString(*user);
    if (password)
        WipeString(*password);
    return result;
}

}  // namespace manager
