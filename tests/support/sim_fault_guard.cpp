/*
 * Swaps the simulated platform's fault handler for one that throws, and restores the previous one
 * on destruction, so guards nest.
 */
#include "support/sim_fault_guard.h"

#ifndef _WIN32
#include "platform/linux/sim_fault.h"

namespace trevik::test {
namespace {

void throwFault(const std::string& message) { throw SimulatedFault{message}; }

}  // namespace

ExpectFaults::ExpectFaults() : previous_(sim::setFaultHandler(throwFault)) {}
ExpectFaults::~ExpectFaults() { sim::setFaultHandler(previous_); }

}  // namespace trevik::test
#endif
