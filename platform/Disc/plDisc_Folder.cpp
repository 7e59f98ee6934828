#include "platform/Disc/plDisc_Folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/Disc/plDisc_Drive.h"

namespace pl
{

int discMountFolder(const char* folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root(folder ? folder : "");
    if (!fs::is_directory(root, ec))
    {
        error = "data folder \"" + root.string() + "\" is not a readable folder";
        return -1;
    }
    int count = 0;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file(ec))
            continue;
        const fs::path relative = fs::relative(it->path(), root, ec);
        std::ifstream in(it->path(), std::ios::binary);
        if (!in)
        {
            error = "cannot read \"" + it->path().string() + "\"";
            return -1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!discAddFile(relative.generic_string().c_str(), bytes.data(), bytes.size()))
        {
            error = "cannot put \"" + relative.generic_string() + "\" on the disc";
            return -1;
        }
        ++count;
    }
    if (ec)
    {
        error = "cannot list \"" + root.string() + "\": " + ec.message();
        return -1;
    }
    return count;
}

} // namespace pl
