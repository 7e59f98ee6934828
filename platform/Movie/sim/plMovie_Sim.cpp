// The movie player's test view: what it decoded, drew and played.
#include "platform/Movie/plMovie_Sim.h"

#include "platform/Movie/plMovie_PlayerState.h"

namespace pl
{

MoviePlayerStats moviePlayerGetStats()
{
    return moviePlayerStats();
}

void moviePlayerResetStats()
{
    const bool playing = moviePlayerStats().audioPlaying;
    moviePlayerStats() = MoviePlayerStats();
    moviePlayerStats().audioPlaying = playing;
}

} // namespace pl
