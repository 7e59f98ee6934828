#pragma once
// A fresh, empty folder of the system's temporary folder, named uniquely so
// test programs running side by side (and two check legs, or two clones)
// never share one; it goes, with everything in it, when the object goes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class kTestTempFolder
{
public:
    explicit kTestTempFolder(const char* tag = "quorvel")
    {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string pattern = (ec ? std::filesystem::path("/tmp") : base) / (std::string(tag) + "_XXXXXX");
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~kTestTempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    kTestTempFolder(const kTestTempFolder&) = delete;
    kTestTempFolder& operator=(const kTestTempFolder&) = delete;

    // False when no folder could be made (path() is then empty).
    bool made() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    // A name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
