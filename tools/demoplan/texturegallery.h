#pragma once
// The texture gallery's session (data/replays/g1tex.qvil): a fixed route of
// presses and stick pushes, written frame by frame. It needs no closed
// loop: Bolt stands, walks north and stands again, and the camera follows
// him the same way in every replay.
#include <string>

namespace texturegallery
{
// Writes the log to file; false, with a message on stderr, when it cannot.
bool writeLog(const std::string& file);
} // namespace texturegallery
