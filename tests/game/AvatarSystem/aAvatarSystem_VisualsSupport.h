#pragma once
// What the visuals tests share: the object-model test level (objects made
// from DDF files, attachments, a manager to count them), an archive on the
// in-memory disc with an actor ("HERO.XML": the three-bone arm model, a
// mesh, a looping idle, a walk, a run and a one-shot "once"), a
// blob-shadow prop ("SHADOW.XML"), a held gun with a muzzle ("GUN.XML"), an
// effect's lamp with a light bone and a scaled ring bone ("LAMP.XML"), a world with animation and visual
// components drawing through a recording renderer, a level that hands out
// that world, and a running state engine whose events and variables the
// tests read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AnimationSystem/kAnimationSystem_TestSupport.h"
#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_TestSupport.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "framework/StateSystem/kStateEngineSystem_TestSupport.h"
#include "support/kTestSupport_AssetDisc.h"
#include "support/kTestSupport_ItemRecord.h"
#include "support/kTestSupport_RecordingRenderer.h"
#include "support/kTestSupport_World.h"
#include "tools/anim/animformat.h"

namespace avvistest
{
using Bytes = std::vector<std::uint8_t>;

// A still clip of the given length, or one in which the arm walks from x 0
// to 10.
inline Bytes clip(float seconds, bool move)
{
    animformat::Clip c =
        move ? animtest::positionClip({255, 0, 255}, {animtest::positionTrack({0, 65535}, {0, 10}, {0, 0})})
             : animtest::positionClip({255, 255, 255}, {});
    c.duration = seconds;
    return animtest::clipFile(c);
}

// A gun model: its root and a muzzle one unit ahead (-Y); the other gun has
// no muzzle.
inline animformat::Model gunModel(bool muzzle)
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0}};
    if (muzzle)
        m.bones.push_back({"ProjNode", {0, -1, 0, 1, 0, 0, 0, 1}, 0, 0});
    m.skinned = {{animformat::IDENTITY, {0}}};
    return m;
}

// An effect's lamp: a light bone two units up at twice the size, and a
// ring bone at three times the size.
inline animformat::Model lampModel()
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0},
               {"LIGHT", {0, 0, 2, 2, 0, 0, 0, 1}, 0, 0},
               {"Ring", {0, 0, 0, 3, 0, 0, 0, 1}, 0, 0}};
    m.skinned = {{animformat::IDENTITY, {0, 1, 2}}};
    return m;
}

inline const char* gunTemplate(const char* model)
{
    static std::string text;
    text = std::string("<ActorTemplate><Model File=\"") + model +
           "\"/><Mesh File=\"A.NIF\"/><Animations><Animation Name=\"BeingHeld\" File=\"IDLE.TAF\"/>"
           "<Animation Name=\"Shoot\" File=\"ONCE.TAF\"/></Animations></ActorTemplate>";
    return text.c_str();
}

inline const char* heroTemplate()
{
    return R"(<ActorTemplate><Radius Value="3"/><MaxRing Value="2"/><Model File="A.TMF"/><Mesh File="A.NIF"/>
<Animations><Animation Name="idle" File="IDLE.TAF"/><Animation Name="walk" File="W.TAF"/>
<Animation Name="run" File="R.TAF"/><Animation Name="once" File="ONCE.TAF"/></Animations></ActorTemplate>)";
}

// A whole record of visual data, without traces.
inline void fillVisualItems(kItemArchetypeRecord& record)
{
    setItem(record, "actorFileName", kToken("HERO.XML"));
    setItem(record, "deactivatedAnimationName", kToken("idle"));
    setItem(record, "defaultTextureNames", tokenList({"skin", "skin", "cape"}));
    setItem(record, "shadowActorFileName", kToken("SHADOW.XML"));
    setItem(record, "isProjectedShadowCaster", false);
    setItem(record, "defaultColour", kVectorF3(1.0f, 1.0f, 1.0f));
    setItem(record, "damageFadeColour", kVectorF3(1.0f, 0.0f, 0.0f));
    setItem(record, "attachments", tokenList({"Sword, hand", "Hat,root", "Sword, arm"}));
    setItem(record, "hitEffects", tokenList({"0.5, Spark, Fire"}));
    setItem(record, "defaultHitEffect", kToken("Puff"));
    setItem(record, "noDamageHitEffect", kToken("NONE"));
    setItem(record, "slidebackToken", kToken("SLIDE"));
    setItem(record, "knockbackAnimations", tokenList({"0.5, flinch, Fire"}));
    setItem(record, "defaultDeathAnimationName", kToken("die"));
    setItem(record, "damageEffectsLocations", tokenList({"arm", "hand"}));
    setItem(record, "damageEffects", tokenList({"Smoke, 0.5", "Fire, Crackle, 1"}));
}

// A level whose world and shadow settings the test chooses.
class tVisualLevel : public objtest::kTestLevel
{
public:
    kWorld* getWorld() override { return world; }
    bool usesDynamicShadows() const override { return dynamicShadows; }
    bool usesProjectedShadows() const override { return projectedShadows; }

    kWorld* world = nullptr;
    bool dynamicShadows = false;
    bool projectedShadows = false;
};

class VisualsFixture : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        registerFactory_kAnimationTemplate();
        registerFactory_kAnimationTemplateData();
        registerFactory_kActorElement();
        registerFactory_kPropElement();
        registerFactory_kActorInstance();
        registerFactory_kPropInstance();
        registerFactory_kGeometryInstance();
        worldsupport::registerWorldClasses();
        // The display renderer makes the mesh asset's data; instances draw
        // through the recording renderer.
        ASSERT_TRUE(kRenderer::create(heap));
        const std::vector<char> mesh = dstest::Nif({});
        ASSERT_TRUE(assetdisc::mount(disctest::archive({
            disctest::file("HERO.XML", assettest_text(heroTemplate())),
            disctest::file("SHADOW.XML", assettest_text(R"(<ActorTemplate><Model File="A.TMF"/><Animations>
<Animation Name="Default" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
            disctest::file("GUN.XML", assettest_text(gunTemplate("GUN.TMF"))),
            disctest::file("LAMP.XML", assettest_text(R"(<ActorTemplate><Model File="LAMP.TMF"/><Mesh File="A.NIF"/>
<Animations><Animation Name="once" File="ONCE.TAF"/><Animation Name="idle" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
            disctest::file("LAMP.TMF", animformat::model(lampModel())),
            disctest::file("A.TMF", animformat::model(animtest::armModel())),
            disctest::file("GUN.TMF", animformat::model(gunModel(true))),
            disctest::file("A.NIF", Bytes(mesh.begin(), mesh.end())),
            disctest::file("IDLE.TAF", clip(1.0f, false)),
            disctest::file("W.TAF", clip(2.0f, true)),
            disctest::file("R.TAF", clip(2.0f, true)),
            disctest::file("ONCE.TAF", clip(0.5f, false)),
        })));
        ASSERT_TRUE(kAnimationSystem::create(kString("kAnimationSystem"), heap));
        ASSERT_TRUE(kVisualSystem::create(kString("kVisualSystem"), heap));
        world = new kWorld();
        world->initialise();
        animations = new kAnimationComponent(*world);
        world->addWorldComponent(animations);
        animations->setRenderer(&renderer);
        world->addWorldComponent(new kVisualComponent(*world));
        visualLevel.world = world;
        visualLevel.manager = &manager;

        ASSERT_TRUE(ktSingleton<kStateEngineSystem>::create(heap, 16));
        states().initialise();
        states().setPakDirectory("GAMEDATA", "");
        setStateFile();
    }
    void TearDown() override
    {
        if (engine)
            states().releaseStateEngine(*engine);
        if (stateData)
            states().unloadStateEngine(*stateData);
        ktSingleton<kStateEngineSystem>::destroy();
        delete world;
        world = nullptr;
        kVisualSystem::destroy();
        kAnimationSystem::destroy();
        assetdisc::unmount();
        kRenderer::destroy();
        ObjectFixture::TearDown();
    }

    static std::vector<std::uint8_t> assettest_text(const char* s)
    {
        return std::vector<std::uint8_t>(s, s + std::strlen(s));
    }
    static kStateEngineSystem& states() { return *ktSingleton<kStateEngineSystem>::get(); }

    void setStateFile()
    {
        kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("SEL"));
        const std::string text = setest::seFile("<Variable name=\"deathAnimationName\" type=\"string\"/>"
                                                "<Variable name=\"knockbackAnimationName\" type=\"string\"/>"
                                                "<Variable name=\"tempAnimationName\" type=\"string\"/>",
                                                setest::classic("A"));
        ASSERT_TRUE(builder.addFile(kTokenPath("SE\\AVATAR.XML"), setest::toString(text)));
        kScribe scribe(kScribe::BINARY_WRITE);
        builder.transcribe(scribe);
        scribe.close();
        const ktArray<char>& bytes = scribe.getSavedBytes();
        auto& pak = *static_cast<kTextPak*>(states().getTextPak());
        pak.unload();
        ASSERT_TRUE(pak.loadBuffer(bytes.begin(), bytes.getCount()));
        kString message;
        stateData = states().loadStateEngine(kTokenPath("SE\\AVATAR.XML"), message);
        ASSERT_NE(stateData, nullptr) << message.c_str();
        engine = states().createStateEngine(*stateData, stateOwner);
        ASSERT_NE(engine, nullptr);
        // Events before the first state is entered are forgotten: enter it.
        engine->tick(0.0f);
        engine->tick(0.0f);
    }
    std::int32_t events(const char* name) const
    {
        return engine->getWorkingData()->eventOccurranceCount(kToken(name));
    }
    kToken tokenVariable(const char* name) const
    {
        kToken value;
        EXPECT_TRUE(engine->getWorkingData()->getVariable(kToken(name), value, true)) << name;
        return value;
    }

    // One frame of the world and the disc.
    void step(float seconds = 0.0f)
    {
        world->tick(seconds);
        assetdisc::frame();
    }
    // Steps (without moving the clock) until the instance is active.
    bool activate(kInstance& instance)
    {
        instance.submitActivationTransaction();
        for (int i = 0; i < 60 && !instance.isActive(); ++i)
            step();
        return instance.isActive();
    }

    kWorld* world = nullptr;
    kAnimationComponent* animations = nullptr;
    rendertest::RecordingRenderer renderer;
    tVisualLevel visualLevel;
    setest::tRecordingOwner stateOwner;
    const kStateEngineCommonData* stateData = nullptr;
    kStateEngine* engine = nullptr;
};
} // namespace avvistest
