// The one main() of every test program.
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv)
{
    // A peer that closes while a test writes must fail the write, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
