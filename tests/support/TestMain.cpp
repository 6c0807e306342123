// The main of every test executable: GoogleTest's, with each test started from a clean state.
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::InstallCleanState();
    return RUN_ALL_TESTS();
}
