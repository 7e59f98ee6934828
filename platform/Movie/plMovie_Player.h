#pragma once
// Host stand-in for the console's simple movie player, as far as starting
// and stopping the player goes.

namespace pl
{

void moviePlayerInit();
bool moviePlayerIsInit();
void moviePlayerQuit();

} // namespace pl
