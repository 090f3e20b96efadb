#pragma once
// The message of the std::runtime_error that an action throws: loader tests compare it with the
// fixed messages a player or modder sees.

#include <stdexcept>
#include <string>

namespace trevik::test {

// What `action` throws, or "(no error)" when it returns normally.
template <class Action>
std::string errorOf(Action&& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace trevik::test
