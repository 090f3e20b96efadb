// Placeholder until this command is built.

#include <cstdio>

#include "commands.h"

namespace trevik::check {

int runWav(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

int runSounds(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

}  // namespace trevik::check
