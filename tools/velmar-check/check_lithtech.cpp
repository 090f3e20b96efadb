// Placeholder until this command is built.

#include <cstdio>

#include "commands.h"

namespace trevik::check {

int runModel(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

int runPose(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

int runRigid(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

int runFlash(const Arguments&) {
    std::fputs("velmar-check: this command is not available yet\n", stderr);
    return 2;
}

}  // namespace trevik::check
