#pragma once
// The game's UI contexts over one kernel, made in the order the bridge
// makes them, which is the order they hear of a presentation, and dropped
// in the reverse order. The UI fuzz targets run their presentations under
// them as the game does.
#include "ui/events/VZEvents_AnimationTrack.h"
#include "ui/events/VZEvents_ContractContext.h"
#include "ui/events/VZEvents_LogicContext.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"

namespace fuzzlua
{
struct tGameContexts
{
    explicit tGameContexts(Vuzor::CKernel& kernel)
        : sceneGraph(kernel), lua(kernel), logic(kernel), tracks(kernel), contracts(kernel), components(kernel)
    {
    }
    Vuzor::CSceneGraphContext sceneGraph;
    Vuzor::CLuaContext lua;
    Vuzor::CLogicContext logic;
    Vuzor::CAnimationTrackContext tracks;
    Vuzor::CContractContext contracts;
    Vuzor::CComponentContext components;
};
} // namespace fuzzlua
