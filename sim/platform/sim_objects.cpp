/*
 * Gives host objects made-up 32-bit addresses and turns those back into pointers. Two maps, always
 * filled together, serve the two directions, and a repeated request returns the same address.
 */
#include "platform/linux/sim_objects.h"

#include <map>

namespace trevik::sim {
namespace {

// Above the user address space: no simulated region can ever be mapped there.
constexpr HostAddress firstObjectAddress = 0x80000000;
constexpr HostAddress objectStride = 0x10;

struct ObjectTable {
    std::map<void*, HostAddress> addresses;
    std::map<HostAddress, void*> objects;
    HostAddress next = firstObjectAddress;
};

ObjectTable& table() {
    static ObjectTable instance;
    return instance;
}

}  // namespace

HostAddress addressOfObject(void* object) {
    if (object == nullptr) return 0;
    ObjectTable& t = table();
    const auto found = t.addresses.find(object);
    if (found != t.addresses.end()) return found->second;
    const HostAddress at = t.next;
    // Addresses are not reused before a reset: 0x80000000 comes first, then 0x80000010.
    t.next += objectStride;
    t.addresses[object] = at;
    t.objects[at] = object;
    return at;
}

void* objectAt(HostAddress at) {
    // Only the exact address matches; 0x80000004 gives null.
    const auto found = table().objects.find(at);
    return found == table().objects.end() ? nullptr : found->second;
}

void resetObjects() { table() = ObjectTable{}; }

}  // namespace trevik::sim
