#pragma once
// What a simulated platform fault throws inside the test runner: deliberately not a
// std::exception, so that no error boundary of the plug-in can swallow it.

#include <string>

namespace trevik::test {

struct SimulatedFault {
    std::string message;
};

#ifndef _WIN32
// While alive, a fault throws SimulatedFault without failing the test, so a test can assert that
// the platform catches a fault. Restores the runner's handler at the end.
class ExpectFaults {
public:
    ExpectFaults();
    ~ExpectFaults();
    ExpectFaults(const ExpectFaults&) = delete;
    ExpectFaults& operator=(const ExpectFaults&) = delete;

private:
    void (*previous_)(const std::string&);
};

// The message of the fault that `action` causes, or "" when it causes none.
template <class Action>
std::string faultMessageOf(Action&& action) {
    ExpectFaults expecting;
    try {
        action();
    } catch (const SimulatedFault& fault) {
        return fault.message;
    }
    return {};
}
#endif

}  // namespace trevik::test
