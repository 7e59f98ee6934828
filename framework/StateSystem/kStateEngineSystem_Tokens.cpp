/*
 * Defines the tokens declared in kStateSystemTokens, each built from the spelling of its own
 * identifier, plus the table of section names.
 */
#include "framework/StateSystem/kStateEngineSystem_Tokens.h"

// The # operator quotes the argument: STATE_TOKEN(play) defines kStateSystemTokens::play from
// "play". Renaming a token therefore changes the text it matches.
#define STATE_TOKEN(n) const kToken kStateSystemTokens::n(#n)
STATE_TOKEN(Include);
STATE_TOKEN(Data);
STATE_TOKEN(States);
STATE_TOKEN(defaultState);
STATE_TOKEN(copies);
STATE_TOKEN(modifies);
STATE_TOKEN(name);
STATE_TOKEN(file);
STATE_TOKEN(State);
STATE_TOKEN(Variable);
STATE_TOKEN(Variables);
STATE_TOKEN(type);
STATE_TOKEN(debug);
STATE_TOKEN(InheritParentSectionItems);
STATE_TOKEN(ifEvent);
STATE_TOKEN(chance);
STATE_TOKEN(ifVariable);
STATE_TOKEN(numberOfUses);
STATE_TOKEN(eventOrder);
STATE_TOKEN(play);
STATE_TOKEN(transitionTo);
STATE_TOKEN(sendMessage);
STATE_TOKEN(setVariable);
STATE_TOKEN(_STATE_ENTERED);
STATE_TOKEN(_FIRST_TICK);
STATE_TOKEN(_VISUAL_STATE_FINISHED);
STATE_TOKEN(_STATE_EXITED);
STATE_TOKEN(ClassicStateItemRules);
STATE_TOKEN(VisualStateItemRules);
STATE_TOKEN(TransitionalStateItemRules);
STATE_TOKEN(LoopAnimations);
#undef STATE_TOKEN

// The position is the section index, with OnExitActions at 2, the order RULES in
// kStateItem::createFromXML also follows.
const kToken kStateSystemTokens::sections[6] = {"AnimationOptions", "OnEnterActions",
                                                "OnExitActions",    "EventBasedActions",
                                                "StateTransitions", "EndOfStateTransitions"};
