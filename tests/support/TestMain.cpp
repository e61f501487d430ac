// The one main() of every test program.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv)
{
    // A peer that closes while a test writes must fail the write, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The consoles a test makes write no diagnostic log unless the test
    // itself names a sink, whatever the caller's environment holds.
    ::unsetenv("KESTREL_LOG");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
