#pragma once
// Body data files for tests: gives the body system a pak (in a folder no
// file is read from) and fills it from texts held in memory, as a loaded
// pak would be. The text-pak system must exist.
#include <string>
#include <utility>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "game/BodySystem/aBodySystem.h"

// False when a file cannot be added or the pak does not read back.
inline bool loadBodyFiles(aBodySystem& bodies, const std::vector<std::pair<std::string, std::string>>& files)
{
    if (!bodies.getPak())
        bodies.setPakDirectory(kString("BODYTEST"), kString());
    if (!bodies.getPak())
        return false;
    kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("BDF"));
    for (const auto& [path, text] : files)
        if (!builder.addFile(kTokenPath(path.c_str()), kString(text.c_str())))
            return false;
    kScribe scribe(kScribe::BINARY_WRITE);
    builder.transcribe(scribe);
    scribe.close();
    const ktArray<char>& bytes = scribe.getSavedBytes();
    auto& pak = *static_cast<kTextPak*>(bodies.getPak());
    pak.unload();
    return pak.loadBuffer(bytes.begin(), bytes.getCount());
}
