#pragma once
// A state-engine system over a text pak built in memory, and an owner that
// records what its engine asks of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"

namespace setest
{
using tFiles = std::vector<std::pair<std::string, std::string>>;

inline kString toString(const std::string& text)
{
    kString s;
    s.set(text.data(), static_cast<std::int32_t>(text.size()));
    return s;
}

// What the owner was asked, one line per call: "msg name(args)" with each
// argument as type:value, or "play name speed=.. loop=.. blend=type/time
// resets=..".
class tRecordingOwner : public kiStateEngineOwner
{
public:
    virtual ~tRecordingOwner() = default;
    void playAnimation(const kToken& animation, kAnimationParams params, float loopValue,
                       bool resetsSameAnim) override
    {
        kString line;
        line.printf("play %s speed=%g loop=%d/%g blend=%d/%g resets=%d", animation.str(), params.m_timeScale,
                    params.m_loop ? 1 : 0, loopValue, static_cast<int>(params.m_blendCurve), params.m_blendLength,
                    resetsSameAnim ? 1 : 0);
        calls.emplace_back(line.c_str());
    }
    bool processMessage(const kToken& message, const kMessageVariantArray& arguments) override
    {
        std::string line = std::string("msg ") + message.str() + "(";
        for (std::int32_t i = 0; i < arguments.getCount(); ++i)
        {
            const kMessageVariant& a = arguments[i];
            kString text;
            switch (a.getType())
            {
            case 0:
                text.printf("int:%d", static_cast<int>(a.get<std::int32_t>()));
                break;
            case 1:
                text.printf("float:%g", a.get<float>());
                break;
            case 2:
                text.printf("bool:%d", a.get<bool>() ? 1 : 0);
                break;
            case 3:
                text.printf("string:%s", a.get<kToken>().str());
                break;
            default:
                text = "?";
            }
            // Appended piece by piece: g++ 12 at -O3 takes a temporary
            // string built from a literal for an overlapping copy.
            if (i)
                line += ',';
            line += text.c_str();
        }
        calls.push_back(line + ")");
        return true;
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
};

class StateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kTextPakSystem::create("kTextPakSystem", heap));
        ASSERT_TRUE(ktSingleton<kStateEngineSystem>::create(heap, 16));
        system().initialise();
        system().setPakDirectory("GAMEDATA", "");
        ASSERT_NE(system().getTextPak(), nullptr);
    }
    void TearDown() override
    {
        ktSingleton<kStateEngineSystem>::destroy();
        kTextPakSystem::destroy();
    }

    static kStateEngineSystem& system() { return *ktSingleton<kStateEngineSystem>::get(); }

    // Replaces the pak's content.
    void setFiles(const tFiles& files)
    {
        kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("SEL"));
        for (const auto& [path, text] : files)
            ASSERT_TRUE(builder.addFile(kTokenPath(path.c_str()), toString(text)));
        kScribe scribe(kScribe::BINARY_WRITE);
        builder.transcribe(scribe);
        scribe.close();
        ASSERT_FALSE(scribe.failed());
        const ktArray<char>& bytes = scribe.getSavedBytes();
        auto& pak = *static_cast<kTextPak*>(system().getTextPak());
        pak.unload();
        ASSERT_TRUE(pak.loadBuffer(bytes.begin(), bytes.getCount()));
    }

    const kStateEngineCommonData* load(const char* path)
    {
        kString message("untouched");
        const kStateEngineCommonData* data = system().loadStateEngine(kTokenPath(path), message);
        error = message.c_str();
        return data;
    }

    std::string error;
};

// A file with the given variables and states (XML fragments).
inline std::string seFile(const std::string& variables, const std::string& states,
                          const std::string& defaultState = "A", const std::string& include = "")
{
    std::string text = "<StateEngine>";
    if (!include.empty())
        text += "<Include file=\"" + include + "\"/>";
    text += "<Data><Variables>" + variables + "</Variables></Data>";
    text +=
        "<States" + (defaultState.empty() ? std::string() : " defaultState=\"" + defaultState + "\"") + ">";
    return text + states + "</States></StateEngine>";
}

// A classic state with the given sections, or a transition to itself on
// the event "never" when none are given.
inline std::string classic(const std::string& name, const std::string& sections = "")
{
    std::string body = sections;
    if (body.find("<StateTransitions>") == std::string::npos)
        body += "<StateTransitions><StateTransition ifEvent=\"never\" transitionTo=\"" + name +
                "\"/></StateTransitions>";
    return "<State name=\"" + name + "\" type=\"classic\">" + body + "</State>";
}
} // namespace setest
