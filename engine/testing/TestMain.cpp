// The main function of every test program of the project: GoogleTest and GoogleMock with their usual
// flags, and the debug log kept per test (TestLog).

#include "engine/testing/TestLog.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    pv::testing::TestLog::Install();
    return RUN_ALL_TESTS();
}
