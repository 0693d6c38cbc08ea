#pragma once
// Environment variables a test fixture sets for the game it starts, put back
// as they were when the fixture ends.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace varnok::test {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { Restore(); }

    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? old : "");
        setenv(name.c_str(), value.c_str(), 1);
    }

    // Newest first, so a variable set twice ends with the value it had
    // before the first; an empty or absent one is unset.
    void Restore() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.empty()) {
                unsetenv(it->first.c_str());
            } else {
                setenv(it->first.c_str(), it->second.c_str(), 1);
            }
        }
        saved_.clear();
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace varnok::test
