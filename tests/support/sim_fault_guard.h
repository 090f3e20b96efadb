#pragma once
// What a simulated platform fault throws inside the test runner: deliberately not a
// std::exception, so that no error boundary of the plug-in can swallow it.

#include <string>

namespace trevik::test {

struct SimulatedFault {
    std::string message;
};

}  // namespace trevik::test
