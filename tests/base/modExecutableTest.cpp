/*
 * Checks that the reported folder ends in a slash and, joined with the test binary's name, gives
 * the path of the running program.
 */
#include "base/modExecutable.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace cronsage {
namespace {

TEST(Executable, FolderHoldsTheRunningProgram) {
    const std::string path = ExecutablePath();
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(path, folder + "base_tests");
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

} // namespace
} // namespace cronsage
