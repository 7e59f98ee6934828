#pragma once
// demoplan's part for the gallery acts (LEVELS.XML's tier 3): what "trace"
// prints of the animation gallery's dancers, one line when a dancer is first
// seen in a level and whenever the clips it plays change:
//   FRAME dancer NAME X Y Z MAIN BLENDED WEIGHT
// (its position, the clip on its main layer, the clip blended over it, or
// "-", and the blended clip's weight).
#include <cstdio>
#include <map>
#include <string>

class aPlayWorkingData;

namespace demogallery
{
class tDancerTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out);

private:
    const aPlayWorkingData* m_data = nullptr;
    std::map<std::string, std::string> m_playing; // dancer name to its clips
};
} // namespace demogallery
