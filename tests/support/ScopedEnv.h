/*
 * Set records a variable's old state before changing it, and the destructor writes the recorded
 * states back.
 */
#pragma once
// Sets or unsets environment variables for one test and puts them back afterwards.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const char* name, const char* value) {
        // Later calls keep the first record: from A, setting B and then C still restores A.
        if (!saved.count(name)) {
            const char* old = std::getenv(name);
            // nullopt means the variable was unset, which differs from empty.
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};
