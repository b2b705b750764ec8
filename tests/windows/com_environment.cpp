// COM for Windows' imaging component and the screen readers' objects, once for the window tests,
// as the program has it on its thread.
#include <gtest/gtest.h>
#include <objbase.h>

namespace {

class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

const auto* const com = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace
