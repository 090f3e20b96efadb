#pragma once
// Counts every allocation of the program through a replaced global operator new, so that a
// benchmark can report how many allocations one step of a hot path makes. Include it in exactly
// one file of a benchmark program: the replacement functions are defined here.

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;  // the benchmark programs have one thread
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release; GCC
// cannot see that the two replacements belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
