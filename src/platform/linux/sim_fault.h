#pragma once
// A fault of the code under test found by the simulated platform: an unguarded read of game
// memory, a call to an address where nothing is registered, a routine called with the wrong
// signature. Faults are never ordinary exceptions, so no boundary of the plug-in can swallow them.

#include <string>

namespace trevik::sim {

using FaultHandler = void (*)(const std::string& message);

// Installs what happens on a fault and returns the handler it replaces; the test runner reports
// the fault as a test failure. The default prints the message and aborts.
FaultHandler setFaultHandler(FaultHandler handler);

// Reports a fault. If the handler returns, the process aborts.
[[noreturn]] void fault(const std::string& message);

// "0x0056E210": addresses in messages.
std::string hex(unsigned long long value);

}  // namespace trevik::sim
