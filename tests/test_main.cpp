// The test runner. On the simulated platform every test starts with a fresh simulated process, and
// a fault of the code under test (an unguarded read of game memory, a wrong routine signature)
// fails the test that caused it with the fault's message.

#include <gtest/gtest.h>

#ifndef _WIN32
#include "platform/linux/sim_fault.h"
#include "sim/platform/sim_platform.h"
#include "support/sim_fault_guard.h"
#include "driver/weapon_assets.h"

namespace {

void failTest(const std::string& message) {
    ADD_FAILURE() << "simulated platform fault: " << message;
    throw trevik::test::SimulatedFault{message};
}

class FreshProcess : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        // The renderer lets go of the last test's textures while their device still exists: the
        // platform's reset destroys the software devices with everything on them.
        trevik::resetWeaponAssets();
        trevik::sim::resetPlatform();
    }
};

}  // namespace
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
    trevik::sim::setFaultHandler(failTest);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
#endif
    return RUN_ALL_TESTS();
}
