#include "aGameEngine_Trace.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "aGameEngine_GameRun.h"
#include "tests/support/kTestSupport_Paths.h"

std::vector<Event> Trace::all(const std::string& what) const
{
    std::vector<Event> found;
    for (const Event& e : events)
        if (e.what == what)
            found.push_back(e);
    return found;
}

std::vector<std::string> Trace::tops() const
{
    std::vector<std::string> names;
    for (const Event& e : all("top"))
        names.push_back(e.values.at(0));
    return names;
}

std::vector<std::string> Trace::texts(const std::string& what) const
{
    std::vector<std::string> found;
    for (const Event& e : all(what))
    {
        std::string text;
        for (const std::string& word : e.values)
            text += (text.empty() ? "" : " ") + word;
        found.push_back(text);
    }
    return found;
}

std::vector<std::string> Trace::stateNames() const
{
    return texts("state");
}

std::vector<std::string> Trace::firstValues(const std::string& what) const
{
    std::vector<std::string> values;
    for (const Event& e : all(what))
        values.push_back(e.values.empty() ? "" : e.values[0]);
    return values;
}

std::vector<std::string> Trace::scriptErrors() const
{
    std::vector<std::string> lines;
    std::istringstream text(errors);
    for (std::string line; std::getline(text, line);)
        if (line.find(": script ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

Trace trace(const std::string& log, kTestTempFolder& folder, const std::string& tag,
            const std::vector<std::string>& hostArgs, const std::string& discPath,
            const std::vector<std::string>& env)
{
    Trace t;
    ::setenv("QUORVEL_SAVE_DIR", (folder / "nand").c_str(), 1);
    std::vector<std::string> args = {kTestPath("QUORVEL_DEMOPLAN_PROGRAM"),
                                     "trace",
                                     kTestPath("QUORVEL_REPLAYS") + "/" + log,
                                     "--data",
                                     kTestPath(discPath.c_str()),
                                     "--state-hash"};
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    t.status = runProgram(args, folder / (tag + ".txt"), folder / (tag + ".err"), env);
    t.errors = readText(folder / (tag + ".err"));
    std::istringstream lines(readText(folder / (tag + ".txt")));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "saved-state")
            words >> std::hex >> t.saved;
        else if (first == "quorvel:" && line.find("state hash ") != std::string::npos)
            t.state = std::stoull(line.substr(line.find("state hash ") + 11), nullptr, 16);
        else if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])))
        {
            Event e;
            e.frame = std::stoi(first);
            words >> e.what;
            for (std::string v; words >> v;)
                e.values.push_back(v);
            t.events.push_back(e);
        }
    }
    return t;
}
