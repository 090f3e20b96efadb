/*
 * Passes a broken rule of the simulation as text to one replaceable handler, and ends the process
 * if that handler returns.
 */
#include "platform/linux/sim_fault.h"

#include <cstdio>
#include <cstdlib>

namespace trevik::sim {
namespace {

void printAndAbort(const std::string& message) {
    std::fprintf(stderr, "simulated platform fault: %s\n", message.c_str());
    std::abort();
}

FaultHandler currentHandler = printAndAbort;

}  // namespace

FaultHandler setFaultHandler(FaultHandler handler) {
    const FaultHandler previous = currentHandler;
    currentHandler = handler != nullptr ? handler : printAndAbort;
    return previous;
}

void fault(const std::string& message) {
    currentHandler(message);
    // Callers go on as if fault never returns, so a handler can escape the abort only by throwing.
    std::abort();
}

std::string hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llX", value);
    return text;
}

}  // namespace trevik::sim
