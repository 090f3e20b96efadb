// Placeholder until this command is built.

#include <cstdio>

#include "commands.h"

namespace trevik::check {

int runPack(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

}  // namespace trevik::check
