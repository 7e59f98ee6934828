// Fuzz target: actor templates, from their XML file or from an archive, as
// an animated element takes them. The first byte picks the form ('X': the
// template XML, 'T': a text archive, anything else: a binary archive) of a
// template written under "Template". A template that is read is walked as
// the element walks it (every animation, restoration and swap by index up
// to its counts), copied, and written out again; a refused one says why.
// It is then bound as the game binds it: in a fresh world whose animation
// component draws through a recording renderer, an actor element and a prop
// element are made of it (a template that names its file reads that file
// from the disc), and each that loads gets an instance that is activated,
// its model, clips and textures loaded, ticked and deactivated. The disc
// holds a model, two clips, a mesh, two textures and the template file the
// seeds name (ACTORS/HERO.TMF, ANIMS/WALK.TAF, ...), so templates that name
// them reach the asset loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tests/fuzz/fuzz_AnimFiles.h"
#include "tests/support/kTestSupport_AssetDisc.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"
#include "tools/anim/animformat.h"
#include "tools/pak/pakformat.h"

namespace
{
volatile std::uint32_t g_sink;
volatile float g_radius;

void walk(const kAnimationTemplateData& d)
{
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < d.getAnimationCount(); ++i)
    {
        kToken name;
        kTokenPath file;
        d.getAnimation(i, name, file);
        sum += static_cast<std::uint32_t>(name.length() + file.asString().length());
    }
    for (std::int32_t i = 0; i < d.getRestorationCount(); ++i)
    {
        kToken name, target;
        d.getRestoration(i, name, target);
        sum += static_cast<std::uint32_t>(name.length() + target.length());
    }
    for (std::int32_t i = 0; i < d.getSwapCount(); ++i)
    {
        kToken name, target;
        kTokenPath file;
        d.getSwap(i, name, target, file);
        sum += static_cast<std::uint32_t>(name.length() + target.length() + file.asString().length());
    }
    g_sink = sum;
}

using Bytes = std::vector<std::uint8_t>;

Bytes text(const char* t)
{
    return Bytes(t, t + std::char_traits<char>::length(t));
}

// A model of a root and a head bone, skinned to both, the head rigid too.
animformat::Model heroModel()
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0}, {"head", {0, 0, 1, 1, 0, 0, 0, 1}, 0, 0}};
    m.skinned = {{animformat::IDENTITY, {0, 1}}};
    m.rigid = {{animformat::IDENTITY, 1}};
    return m;
}

// The disc the templates bind against (mounted once), the renderer the
// component draws through, and the engine's classes as the game registers
// them.
rendertest::RecordingRenderer* setUp()
{
    registerTessanClasses();
    const char* hero = "<ActorTemplate><Model File=\"ACTORS/HERO.TMF\"/><Mesh File=\"ACTORS/HERO.NIF\"/>"
                       "<Radius Value=\"2\"/><Animations><Animation Name=\"walk\" File=\"ANIMS/WALK.TAF\"/>"
                       "</Animations></ActorTemplate>";
    Bytes archive;
    std::string error;
    const std::vector<pakformat::File> files = {{"ACTORS/HERO.NIF", text("mesh")},
                                                {"ACTORS/HERO.TMF", animformat::model(heroModel())},
                                                {"ACTORS/HERO.XML", text(hero)},
                                                {"ANIMS/RUN.TAF", fuzzRootClip(0.5f, heroModel())},
                                                {"ANIMS/WALK.TAF", fuzzRootClip(2.0f, heroModel())},
                                                {"C.NIF", text("texture")},
                                                {"T/CAPE.NIF", text("cape")}};
    if (!pakformat::build(files, archive, error, 32) || !assetdisc::mount(archive))
        std::abort();
    return new rendertest::RecordingRenderer();
}

// Frames (up to 40) until the element has loaded or failed.
bool settle(kWorld& world, kElement& element)
{
    for (int i = 0; i < 40 && !element.hasState(kElement::ELEMENT_LOADED | kElement::LOAD_FAILED); ++i)
    {
        world.tick(0.0f);
        assetdisc::frame();
    }
    return element.hasState(kElement::ELEMENT_LOADED);
}

// An instance of the element activated (its assets loaded), ticked and
// deactivated, as a placed object's is.
void play(kWorld& world, kElement& element)
{
    kInstance* instance = element.createInstance(kTransform());
    if (!instance)
        return;
    instance->submitActivationTransaction();
    for (int i = 0; i < 40 && !instance->isActive() && !element.hasState(kElement::LOAD_FAILED); ++i)
    {
        world.tick(0.0f);
        assetdisc::frame();
    }
    for (float seconds : {0.1f, 0.5f, 1.0f})
    {
        world.tick(seconds);
        assetdisc::frame();
    }
    instance->submitDeactivationTransaction();
    world.tick(0.0f);
    assetdisc::frame();
}

// The template bound as the game binds it, in a world of its own.
void bind(rendertest::RecordingRenderer& renderer, const kAnimationTemplate& tmpl)
{
    renderer.log.clear();
    auto* world = new kWorld();
    world->initialise();
    auto* component = new kAnimationComponent(*world);
    world->addWorldComponent(component);
    component->setRenderer(&renderer);
    if (kActorElement* actor = component->loadActorElement(tmpl))
        if (settle(*world, *actor))
            play(*world, *actor);
    if (kPropElement* prop = component->loadPropElement(tmpl, kToken("walk")))
        if (settle(*world, *prop))
            play(*world, *prop);
    delete world;
    // What the world let go is given back over the next frames.
    for (int i = 0; i < 4; ++i)
        assetdisc::frame();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static rendertest::RecordingRenderer* const renderer = setUp();
    if (size < 1 || size > (1u << 16))
        return 0;
    const char form = static_cast<char>(data[0]);
    kAnimationTemplate* tmpl = nullptr;
    if (form == 'X')
    {
        kXmlDocument document;
        document.SetValue("ACTOR.XML");
        if (!document.LoadMemory(static_cast<unsigned long>(size - 1),
                                 reinterpret_cast<const char*>(data + 1)) ||
            document.Error())
            return 0;
        tmpl = new kAnimationTemplate();
        if (!tmpl->loadTemplate(document) && tmpl->getLoadMessage().isEmpty())
            std::abort(); // a refused template must say why
    }
    else
    {
        kScribe reader(static_cast<std::int32_t>(size - 1), data + 1,
                       form == 'T' ? kScribe::TEXT_READ : kScribe::BINARY_READ);
        reader.transcribe("Template", tmpl, true);
        reader.close();
        if (reader.failed())
        {
            if (reader.getErrorMessages().isEmpty())
                std::abort(); // a failed read must say why
            delete tmpl;
            return 0;
        }
    }
    if (!tmpl)
        return 0;
    if (const kAnimationTemplateData* d = tmpl->getData())
        walk(*d);
    kAnimationTemplate copy;
    copy = *tmpl;
    if (const kAnimationTemplateData* d = copy.getData())
        walk(*d);
    g_radius = tmpl->getRadius();
    kScribe writer(kScribe::BINARY_WRITE);
    writer.transcribe("Template", tmpl, true);
    writer.close();
    bind(*renderer, *tmpl);
    delete tmpl;
    return 0;
}
