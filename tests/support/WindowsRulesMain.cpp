// The main of a test program whose every test holds the program to rules of
// Windows that Wine is more lenient about: the rights of its registry
// handles (support/RegistryRights.h) and the clock of a key's last write
// (support/WindowsClock.h).

#include "support/RegistryRights.h"
#include "support/WindowsClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the program to `Rule` for the length of the run.
template <typename Rule>
class InEveryTest : public testing::Environment {
public:
    void SetUp() override { rule_ = std::make_unique<Rule>(); }
    void TearDown() override { rule_.reset(); }

private:
    std::unique_ptr<Rule> rule_;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new InEveryTest<RegistryRights>);
    testing::AddGlobalTestEnvironment(new InEveryTest<WindowsClock>);
    return RUN_ALL_TESTS();
}
