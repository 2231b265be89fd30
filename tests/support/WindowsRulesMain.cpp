// The main of a test program whose every test holds the program to rules of
// Windows that Wine is more lenient about: the rights of its registry
// handles (support/RegistryRights.h) and the clock of a key's last write
// (support/WindowsClock.h).

#include "support/RegistryRights.h"
#include "support/WindowsClock.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    CheckRegistryRightsInEveryTest();
    HoldToWindowsClockInEveryTest();
    return RUN_ALL_TESTS();
}
