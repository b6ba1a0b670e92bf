#pragma once
// An environment variable set or unset for the life of the object, for tests
// that give the code under test an environment of their own.
#include <stdlib.h>

#include <optional>
#include <string>

namespace platform::test {

class ScopedVariable {
public:
    // A null `value` unsets the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace platform::test
