#include "TestFolder.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TestFolder::TestFolder()
    : m_previous(fs::current_path())
    , m_path(fs::temp_directory_path()
             / ("corvalen-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64())))
{
    fs::create_directories(m_path);
    fs::current_path(m_path);
}

TestFolder::~TestFolder()
{
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
    fs::remove_all(m_path, ignored);
}

fs::path TestFolder::programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path();
}

::testing::AssertionResult TestFolder::writeFile(const fs::path &path, const std::string &contents)
{
    std::ofstream file(path, std::ios::binary);
    if (!(file << contents) || !file.flush())
        return ::testing::AssertionFailure() << "cannot write " << path.string();
    return ::testing::AssertionSuccess();
}

std::string TestFolder::readFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}
