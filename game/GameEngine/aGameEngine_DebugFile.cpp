/*
 * Skips a log that was never opened, since fclose needs a valid stream.
 */
#include "game/GameEngine/aGameEngine_DebugFile.h"

aDebugFile::~aDebugFile()
{
    if (m_file)
        std::fclose(m_file);
}
