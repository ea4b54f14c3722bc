#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A fresh, empty temporary folder that is the working directory while the
// object lives; the previous working directory comes back and the folder
// is deleted with everything in it afterwards.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();

    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    // The folder that holds the running test program.
    static std::filesystem::path programFolder();

    // Writes a file; a test asserts on the result, so one that cannot be
    // written stops it.
    static ::testing::AssertionResult writeFile(const std::filesystem::path &path, const std::string &contents = {});
    static std::string readFile(const std::filesystem::path &path);

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};
