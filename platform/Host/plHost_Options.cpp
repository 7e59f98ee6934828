#include "platform/Host/plHost_Options.h"

#include <cstdlib>
#include <cstring>

namespace pl
{

namespace
{
HostOptions g_options;

bool parseCount(const char* text, std::uint64_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0' || text[0] == '-')
        return false;
    value = v;
    return true;
}
} // namespace

bool hostParseOptions(int argc, const char* const* argv, HostOptions& options, std::vector<std::string>& rest,
                      std::string& error)
{
    options = HostOptions();
    rest.clear();
    if (const char* d = std::getenv("QUORVEL_DATA"); d && *d)
        options.dataFolder = d;
    if (const char* f = std::getenv("QUORVEL_FRAMES"); f && *f && !parseCount(f, options.frameLimit))
    {
        error = std::string("QUORVEL_FRAMES is not a frame count: \"") + f + "\"";
        return false;
    }
    for (int i = 0; i < argc; ++i)
    {
        const char* a = argv[i];
        if (i > 0 && (std::strcmp(a, "--data") == 0 || std::strcmp(a, "--frames") == 0))
        {
            if (i + 1 >= argc)
            {
                error = std::string(a) + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            if (a[2] == 'd')
                options.dataFolder = value;
            else if (!parseCount(value, options.frameLimit))
            {
                error = std::string("--frames needs a frame count, not \"") + value + "\"";
                return false;
            }
            continue;
        }
        rest.emplace_back(a);
    }
    return true;
}

const HostOptions& hostOptions() { return g_options; }
void hostSetOptions(const HostOptions& options) { g_options = options; }

} // namespace pl
