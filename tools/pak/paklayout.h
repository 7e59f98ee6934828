#pragma once
// The disc's layout: where each file of MAIN.PAK lies, kept from one build
// of the disc to the next.
//
// The engine's read cache reads the files a load asks for in the same few
// frames with one transfer when they lie close together on the disc, and
// with several, each after a wait of its own, when they do not: how many
// frames a level takes to load follows from where its files lie. Packed in
// name order, every file lies where the sizes of all the files before it put
// it, so a file that grows (or a new one) moves every file after it, and
// with them the load times of levels that have nothing to do with it; a
// recorded session of such a level then no longer replays. A layout keeps
// every file it lists where it was: in its slot, when the file still fits
// there (the rest of a slot stays zeros); a file the layout does not list,
// or one that has outgrown its slot, goes after all the slots, in name
// order, and a listed file that is gone leaves its slot empty.
//
// The slots start at the data's start as the layout was written; a
// directory that has grown since (new files have records and names too)
// moves all of them on by whole sectors, which leaves every distance, every
// file's place within its sector and so every transfer the cache makes as
// it was.
//
// The layout file, text, one item a line:
//   start <bytes>        the archive position of the first slot (first line)
//   <bytes> <name>       a slot of that many bytes holding the named file,
//                        the slots in disc order; the name as the archive
//                        writes it ('\' separated)
// Blank lines and lines starting with '#' are skipped.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/pak/pakformat.h"

namespace paklayout
{

struct Slot
{
    std::string name;
    std::uint64_t bytes = 0;
};

struct Layout
{
    std::uint64_t start = 0;
    std::vector<Slot> slots;
};

// Reads a layout's text; false with "line N: why" in error.
inline bool parse(const std::string& text, Layout& layout, std::string& error)
{
    layout = Layout();
    std::size_t at = 0;
    std::uint32_t line = 0;
    bool started = false;
    const auto fail = [&](const char* why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    // A decimal number of at most 12 digits (far beyond any archive) at p.
    const auto number = [](const std::string& s, std::size_t& p, std::uint64_t& value) {
        const std::size_t from = p;
        value = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - from < 12)
            value = value * 10 + static_cast<std::uint64_t>(s[p++] - '0');
        return p > from && (p >= s.size() || s[p] < '0' || s[p] > '9');
    };
    while (at < text.size())
    {
        ++line;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        if (!item.empty() && item.back() == '\r')
            item.pop_back();
        if (item.empty() || item[0] == '#')
            continue;
        std::size_t p = 0;
        std::uint64_t value = 0;
        if (!started)
        {
            if (item.compare(0, 6, "start ") != 0)
                return fail("the first line must be \"start <bytes>\"");
            p = 6;
            if (!number(item, p, value) || p != item.size())
                return fail("\"start\" needs a number of bytes");
            layout.start = value;
            started = true;
            continue;
        }
        if (!number(item, p, value) || p >= item.size() || item[p] != ' ' || p + 1 >= item.size())
            return fail("a slot is \"<bytes> <name>\"");
        layout.slots.push_back(Slot{item.substr(p + 1), value});
    }
    if (!started)
    {
        line = 1;
        return fail("the layout is empty");
    }
    return true;
}

// The layout text of files placed in disc order (their `at` set, as build
// would place them): every file's slot reaches to where the next file
// starts.
inline std::string write(const std::vector<pakformat::File>& placed)
{
    std::string text;
    if (placed.empty())
        return text;
    text = "start " + std::to_string(placed.front().at) + "\n";
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        const std::uint64_t end = i + 1 < placed.size() ? placed[i + 1].at
                                                         : (placed[i].at + placed[i].bytes.size() + 31) / 32 * 32;
        text += std::to_string(end - placed[i].at) + " " + placed[i].name + "\n";
    }
    return text;
}

// The directory's length for these files, as pakformat::build writes it.
inline std::uint64_t directoryEnd(const std::vector<pakformat::File>& files)
{
    std::uint64_t names = 0;
    for (const pakformat::File& f : files)
        names += f.name.size() + 1;
    return 16ull + 8 + 4 + std::uint64_t(pakformat::RECORD_SIZE) * files.size() + names;
}

// Puts files (any order) in disc order with their positions set: without a
// layout, in name order one after the other on 32-byte boundaries (what
// pakformat::build does by itself); with one, as the header above says.
// False, with the reason, when two listed slots name one file.
inline bool place(std::vector<pakformat::File> files, const Layout* layout, std::vector<pakformat::File>& placed,
                  std::string& error)
{
    std::sort(files.begin(), files.end(),
              [](const pakformat::File& a, const pakformat::File& b) { return a.name < b.name; });
    placed.clear();
    const std::uint64_t dataStart = (directoryEnd(files) + 31) / 32 * 32;
    std::uint64_t cursor = dataStart;
    std::vector<bool> taken(files.size(), false);
    if (layout)
    {
        std::map<std::string, std::size_t> byName;
        for (std::size_t i = 0; i < files.size(); ++i)
            byName.emplace(files[i].name, i);
        std::uint64_t start = layout->start;
        while (start < directoryEnd(files))
            start += pakformat::SECTOR;
        cursor = start;
        std::map<std::string, bool> seen;
        for (const Slot& slot : layout->slots)
        {
            if (!seen.emplace(slot.name, true).second)
            {
                error = "the layout lists \"" + slot.name + "\" twice";
                return false;
            }
            const auto it = byName.find(slot.name);
            if (it != byName.end() && files[it->second].bytes.size() <= slot.bytes)
            {
                taken[it->second] = true;
                placed.push_back(files[it->second]);
                placed.back().at = cursor;
            }
            cursor += slot.bytes;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!taken[i])
        {
            cursor = (cursor + 31) / 32 * 32;
            placed.push_back(files[i]);
            placed.back().at = cursor;
            cursor += files[i].bytes.size();
        }
    return true;
}

} // namespace paklayout
