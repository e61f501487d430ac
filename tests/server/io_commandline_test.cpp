// tq80-sim's flags: defaults, every flag in both spellings, and the
// arguments that must be refused.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

using tq80::CommandLine;

// Hands argument vectors straight to ParseCommandLine, with no program name in front, and checks
// the CommandLine it fills in. One test reads back the defaults, one reads back a value for each
// flag it passes, and one runs a table of vectors that must fail with a message. Every call gets a
// fresh CommandLine and error string, so no result leaks from one case into the next.
TEST(IoCommandLine, DefaultsNeedOnlyTheRoot)
{
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(tq80::ParseCommandLine({"--root", "/srv/tq80"}, cl, error)) << error;
    EXPECT_EQ(cl.options.root, "/srv/tq80");
    EXPECT_EQ(cl.options.bind, "127.0.0.1");
    EXPECT_EQ(cl.options.streamPort, 1200);
    EXPECT_EQ(cl.options.statusPort, 1199);
    EXPECT_EQ(cl.options.rawPort, 9100);
    // The default lies outside the range of port numbers, so it stays distinct from 0, which the
    // next test passes as a real value.
    EXPECT_EQ(cl.options.controlPort, -1);
    EXPECT_EQ(cl.options.copierType, 2);
    EXPECT_FALSE(cl.faults.refuseAll);
    EXPECT_EQ(cl.faults.dropStatusEvery, 0);
    EXPECT_FALSE(cl.verbose);
}

TEST(IoCommandLine, EveryFlagIsRead)
{
    CommandLine cl;
    std::string error;
    // Both "--flag=value" and "--flag value" appear here, with switches standing alone.
    // "--drop-status" is the beginning of "--drop-status-every", so having both shows that flag
    // names are matched whole.
    ASSERT_TRUE(tq80::ParseCommandLine({"--root=/r",
                                        "--bind",
                                        "0.0.0.0",
                                        "--stream-port",
                                        "0",
                                        "--status-port=0",
                                        "--raw-port",
                                        "9101",
                                        "--control-port",
                                        "0",
                                        "--catalog",
                                        "/c/strings.txt",
                                        "--settings",
                                        "/c/s.ini",
                                        "--copier-type",
                                        "14",
                                        "--seed",
                                        "4294967295",
                                        "--speed",
                                        "2.5",
                                        "--drop-status-every",
                                        "3",
                                        "--drop-status",
                                        "--stall-reply",
                                        "1500",
                                        "--stall-body=250",
                                        "--close-mid-reply",
                                        "--refuse",
                                        "--oversize",
                                        "4096",
                                        "--verbose"},
                                       cl, error))
        << error;
    const auto& o = cl.options;
    EXPECT_EQ(o.root, "/r");
    EXPECT_EQ(o.bind, "0.0.0.0");
    // A port given as 0 must survive as 0 and not fall back to the default of 1200.
    EXPECT_EQ(o.streamPort, 0);
    EXPECT_EQ(o.statusPort, 0);
    EXPECT_EQ(o.rawPort, 9101);
    EXPECT_EQ(o.controlPort, 0);
    EXPECT_EQ(o.catalogPath, "/c/strings.txt");
    EXPECT_EQ(o.settingsPath, "/c/s.ini");
    EXPECT_EQ(o.copierType, 14);
    // This is 2^32 - 1, the largest 32-bit unsigned value; parsing through a signed 32-bit integer
    // would lose it.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_DOUBLE_EQ(o.speed, 2.5);
    const auto& f = cl.faults;
    EXPECT_EQ(f.dropStatusEvery, 3);
    EXPECT_TRUE(f.dropAllStatus);
    EXPECT_EQ(f.stallBeforeReplyMs, 1500);
    EXPECT_EQ(f.stallMidBodyMs, 250);
    EXPECT_TRUE(f.closeMidReply);
    EXPECT_TRUE(f.refuseAll);
    EXPECT_EQ(f.oversizeBytes, 4096);
    EXPECT_TRUE(cl.verbose);
}

TEST(IoCommandLine, RefusesWhatItCannotUse)
{
    // Rows with "/r" have a usable root, so only what follows can cause the refusal. 65536 is one
    // above the highest port, 15 one above the copier type accepted earlier, and "12ab" must fail
    // although it starts with digits.
    const std::vector<std::vector<std::string>> cases = {
        {},                               // no root
        {"--root"},                       // no value
        {"--root", "/r", "--frobnicate"}, // unknown
        {"--root", "/r", "extra"},        // stray argument
        {"--root", "/r", "--stream-port", "65536"},
        {"--root", "/r", "--status-port", "-1"},
        {"--root", "/r", "--raw-port", "12ab"},
        {"--root", "/r", "--copier-type", "15"},
        {"--root", "/r", "--speed", "0"},
        {"--root", "/r", "--speed", "fast"},
        {"--root", "/r", "--stall-reply", "-5"},
        {"--root", "/r", "--oversize", ""},
        {"--root", "/r", "--refuse=1"}, // a switch takes no value
        {"--root="},
    };
    for (const auto& args : cases) {
        CommandLine cl;
        std::string error;
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(tq80::ParseCommandLine(args, cl, error)) << joined;
        // Returning false is not enough: the caller needs a message to show.
        EXPECT_FALSE(error.empty()) << joined;
    }
    CommandLine cl;
    std::string error;
    // Help succeeds without a root, although an empty argument list is refused for lacking one.
    EXPECT_TRUE(tq80::ParseCommandLine({"--help"}, cl, error));
    EXPECT_TRUE(cl.help);
}

} // namespace
