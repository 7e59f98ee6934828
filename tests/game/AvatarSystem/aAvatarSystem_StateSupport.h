#pragma once
// A running state engine for the avatar's control tests: one state and
// the variables the control manager and the test records set, all
// writable from outside. Events and variable values are read back from the
// engine's working data.
#include <cstdint>

#include "framework/StateSystem/kStateEngineSystem_TestSupport.h"

namespace avtest
{
class StateEngineFixture : public setest::StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        setFiles({{"SE\\AVATAR.XML", setest::seFile("<Variable name=\"moveSpeedRatio\" type=\"float\"/>"
                                                    "<Variable name=\"moving\" type=\"bool\"/>"
                                                    "<Variable name=\"count\" type=\"int\"/>"
                                                    "<Variable name=\"speed\" type=\"float\"/>"
                                                    "<Variable name=\"anim\" type=\"string\"/>"
                                                    "<Variable name=\"flag\" type=\"bool\"/>",
                                                    setest::classic("A"))}});
        data = load("SE\\AVATAR.XML");
        ASSERT_NE(data, nullptr) << error;
        engine = system().createStateEngine(*data, owner);
        ASSERT_NE(engine, nullptr);
        // Events before the first state's entry are forgotten: enter it.
        engine->tick(0.0f);
        engine->tick(0.0f);
    }
    void TearDown() override
    {
        if (engine)
            system().releaseStateEngine(*engine);
        if (data)
            system().unloadStateEngine(*data);
        StateFixture::TearDown();
    }

    std::int32_t events(const char* name) const
    {
        return engine->getWorkingData()->eventOccurranceCount(kToken(name));
    }
    template <class T> T variable(const char* name) const
    {
        T value{};
        EXPECT_TRUE(engine->getWorkingData()->getVariable(kToken(name), value, true)) << name;
        return value;
    }

    setest::tRecordingOwner owner;
    const kStateEngineCommonData* data = nullptr;
    kStateEngine* engine = nullptr;
};
} // namespace avtest
