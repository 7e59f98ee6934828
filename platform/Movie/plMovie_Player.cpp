#include "platform/Movie/plMovie_Player.h"

namespace pl
{

namespace
{
bool g_player = false;
} // namespace

void moviePlayerInit() { g_player = true; }
bool moviePlayerIsInit() { return g_player; }
void moviePlayerQuit() { g_player = false; }

} // namespace pl
