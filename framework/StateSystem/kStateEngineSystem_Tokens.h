#pragma once
// The interned names of the state-engine format that the loader and the
// run time compare against.
#include "engine/Foundation/kFoundation_Token.h"

struct kStateSystemTokens
{
    static const kToken Include, Data, States, defaultState, copies, modifies, name, file, State, Variable,
        Variables, type, debug, InheritParentSectionItems;
    static const kToken ifEvent, chance, ifVariable, numberOfUses, eventOrder, play, transitionTo,
        sendMessage, setVariable;
    static const kToken _STATE_ENTERED, _FIRST_TICK, _VISUAL_STATE_FINISHED, _STATE_EXITED;
    static const kToken ClassicStateItemRules, VisualStateItemRules, TransitionalStateItemRules,
        LoopAnimations;
    // The section names, in kState::eSection order.
    static const kToken sections[6];
};
