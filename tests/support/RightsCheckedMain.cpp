// The main of a test program whose every test runs with the rights of its
// registry handles held to Windows' rules (support/RegistryRights.h).

#include "support/RegistryRights.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    CheckRegistryRightsInEveryTest();
    return RUN_ALL_TESTS();
}
