#pragma once
// What the tug-of-war tests share: a participant game object and a trigger
// that record every call they get (one line each, in one shared log), the
// participant's input for the next tick, and the tug-of-war system on the
// default heap.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "aPropSystem_PropSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_TOWParticipant.h"
#include "game/TOWSystem/aTOWSystem.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"
#include "game/TOWSystem/aTOWSystem_TOWTrigger.h"

namespace towtest
{
inline std::vector<std::string> g_log;

inline std::string num(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A participant (a prop-test player with its collision sphere): records its calls; presses (button
// triggered), held buttons and axis values are set per tick by the test, an override when `computer` is set.
// Answers "aiTOWParticipant".
class tContestant : public proptest::tPropPlayer, public aiTOWParticipant
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::strcmp(name, "aiTOWParticipant") == 0)
            return interfaceOffset<aiTOWParticipant>(this);
        return proptest::tPropPlayer::getThunk(name);
    }
    std::string who() const { return std::string(getName().str()) + " "; }
    bool canEnterTugOfWar() override
    {
        g_log.push_back(who() + "can");
        return mayEnter;
    }
    void transformOverTime(const kTransform& t, float seconds) override
    {
        placed = t;
        g_log.push_back(who() + "place " + num(t.x) + " " + num(seconds));
    }
    void attachToGameObjectsBone(std::int32_t id, const kToken& bone) override
    {
        g_log.push_back(who() + "attach " + std::to_string(id) + " " + bone.str());
    }
    void detachFromGameObjectsBone(std::int32_t id) override
    {
        g_log.push_back(who() + "detach " + std::to_string(id));
    }
    void onEnterTOW() override { g_log.push_back(who() + "enter"); }
    void onExitTOW() override { g_log.push_back(who() + "exit"); }
    void registerAnimationListener(kABCAnimationListener& l) override
    {
        listener = &l;
        g_log.push_back(who() + "listen");
    }
    void unregisterAnimationListener(kABCAnimationListener& l) override
    {
        if (listener == &l)
            listener = nullptr;
        g_log.push_back(who() + "unlisten");
    }
    void startTOWAnim(const kToken& a, bool manual) override
    {
        g_log.push_back(who() + "anim " + a.str() + (manual ? " manual" : ""));
    }
    void setTOWAnimPercent(float p) override
    {
        if (logPercent)
            g_log.push_back(who() + "percent " + num(p));
    }
    void updateTOWAnalogController(aTOWController_Analog& analog) override
    {
        std::size_t i = 0;
        for (auto& v : analog.getValues())
            v.value = i < axes.size() ? axes[i++] : 0.0f;
        if (computer)
            analog.setInputOverride();
    }
    void updateTOWButtonController(aTOWController_Button& button) override
    {
        for (auto& v : button.getValues())
        {
            v.triggered = pressed.find(v.inputAction.str()) != std::string::npos;
            v.active = v.triggered || held.find(v.inputAction.str()) != std::string::npos;
        }
        if (computer)
            button.setInputOverride();
    }
    // The animation ends as the first participant's animation would.
    void end(const char* animation)
    {
        if (listener)
            listener->onAnimationEnd(kToken(animation));
    }

    bool mayEnter = true;
    bool computer = false;
    bool logPercent = false;
    std::string pressed; // names of the buttons triggered this tick, e.g. "A B"
    std::string held;
    std::vector<float> axes;
    kABCAnimationListener* listener = nullptr;
    kTransform placed; // the last place it was given
};

// A trigger without a game object of its own unless `id` is set.
class tTrigger : public aiTOWTrigger
{
public:
    virtual ~tTrigger() = default;
    void transformOverTime(const kTransform&, float) override { g_log.push_back("T transform"); }
    std::int32_t getGameObjectID() override { return id; }
    bool hasAttachmentBones() override { return !bones.empty(); }
    const kToken& getAttachmentBoneName(std::int32_t n) override
    {
        bone = kToken(bones[static_cast<std::size_t>(n - 1) % bones.size()].c_str());
        return bone;
    }
    void onStartTOWInteraction() override { g_log.push_back("T start"); }
    void onEndTOWInteraction() override { g_log.push_back("T end"); }
    void onExitTOW() override { g_log.push_back("T exit"); }
    void onParticipantSucceed(aiTOWParticipant& p) override { g_log.push_back("T succeed " + nameOf(p)); }
    void onParticipantFail(aiTOWParticipant& p) override { g_log.push_back("T fail " + nameOf(p)); }
    void startTOWAnim(const kToken& a, bool manual) override
    {
        g_log.push_back(std::string("T anim ") + a.str() + (manual ? " manual" : ""));
    }
    void setTOWAnimPercent(float p) override
    {
        if (logPercent)
            g_log.push_back("T percent " + num(p));
    }
    static std::string nameOf(aiTOWParticipant& p)
    {
        kGameObject* object = internal_query_concrete<kGameObject>("aiTOWParticipant", &p);
        return object ? object->getName().str() : "?";
    }

    std::int32_t id = -1;
    std::vector<std::string> bones;
    kToken bone;
    bool logPercent = false;
};

// The DDF text of a tug-of-war prop type, replace as proptest::propDDF:
// the prop's items (model "HERO.XML"), then the contest's: bones "b1" and
// "b2" (the model has neither), the standard contest of the button rule on
// "P", no placing time, duration 1 from 0.5, every press worth 0.5, no
// animations, a time limit of 1 that fails, the action trigger; a sphere
// of radius 1 for "Player" two along the prop's x axis when the trigger is
// changed to collide.
std::string towPropDDF(const std::map<std::string, std::string>& replace = {});

// The prop tests' world with the tug-of-war system and the contestants
// "A", "B" and the plain thing "X" placed.
class TOWFixture : public proptest::PropFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The contestants A and B (and thing X) with extra DDF files.
    void startContestants(const std::vector<std::pair<std::string, std::string>>& more = {});
    tContestant& contestant(const char* name) { return *prop<tContestant>(name); }
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> log;
        log.swap(g_log);
        return log;
    }
    aTOWSystem& system() { return *aTOWSystem::get(); }
};
} // namespace towtest
