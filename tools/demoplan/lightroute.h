#pragma once
// The light gallery's session (data/replays/gallery-light.qvil): a fixed
// route of presses and stick pushes, written frame by frame. The gallery's
// walk needs no closed loop: Bolt only walks and stops, and the camera
// follows him the same way in every replay.
#include <string>

namespace galleryroute
{
// Writes the log to file; false, with a message on stderr, when it cannot.
bool writeLightLog(const std::string& file);
} // namespace galleryroute
