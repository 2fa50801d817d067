// main() of every test binary: before any test runs, the process's home,
// settings and data locations are moved into a temporary directory, so no test
// can read or change the user's real settings, library or plug-in folders.

#include "TempDir.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testsupport::TempDir root;
    testsupport::isolateEnvironment (root.path());
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
