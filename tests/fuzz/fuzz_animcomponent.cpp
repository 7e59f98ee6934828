// Fuzz target: a world file whose animation component holds its maps of
// shared elements ("ActorMap", "PropMap": counts, keys and references to the
// world's actor and prop elements). The first byte picks the form ('T':
// text, anything else: binary); the rest is the archive. A load either
// fails with a message or yields a world whose component is used as the game
// uses it: every key is asked for its element again (the shared one, or a
// new one for a key whose element is gone), the elements load from the disc
// (which holds the template, model and clip the seeds name) and get an
// instance that is activated and ticked; then the world is saved and
// released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tests/fuzz/fuzz_AnimFiles.h"
#include "tests/fuzz/fuzz_LoadWorld.h"
#include "tests/support/kTestSupport_AssetDisc.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"
#include "tools/anim/animformat.h"
#include "tools/pak/pakformat.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes text(const char* t)
{
    return Bytes(t, t + std::char_traits<char>::length(t));
}

// A model of one bone: with a clip, enough for an element to load.
animformat::Model oneBone()
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0}};
    m.skinned = {{animformat::IDENTITY, {0}}};
    return m;
}

// The disc, the renderer the components draw through, the engine's classes
// and the systems a world and its animation component need.
rendertest::RecordingRenderer* setUp()
{
    registerTessanClasses();
    const char* actor = "<ActorTemplate><Model File=\"A.TMF\"/><Animations>"
                        "<Animation Name=\"walk\" File=\"W.TAF\"/></Animations></ActorTemplate>";
    Bytes archive;
    std::string error;
    const std::vector<pakformat::File> files = {{"A.XML", text(actor)},
                                                {"A.TMF", animformat::model(oneBone())},
                                                {"W.TAF", fuzzRootClip(1.0f, oneBone())}};
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    if (!pakformat::build(files, archive, error, 32) || !assetdisc::mount(archive) ||
        !kWorldSystem::create(kString("kWorldSystem"), heap) ||
        !kAnimationSystem::create(kString("kAnimationSystem"), heap))
        std::abort();
    auto* renderer = new rendertest::RecordingRenderer();
    kRenderer::exchange(renderer);
    return renderer;
}

void frames(kWorld& world, int count, float seconds)
{
    for (int i = 0; i < count; ++i)
    {
        world.tick(seconds);
        assetdisc::frame();
    }
}

// Every key asked for again, as the game's objects ask; each element that
// answers gets an instance, activated once the element has settled.
void useMaps(kWorld& world, kAnimationComponent& component)
{
    std::vector<kElement*> elements;
    std::vector<kTokenPath> actors;
    for (const auto& entry : component.getActorMap())
        actors.push_back(entry.key());
    std::vector<kAnimationComponent::kPropDefinition> props;
    for (const auto& entry : component.getPropMap())
        props.push_back(entry.key());
    for (const kTokenPath& path : actors)
        if (kActorElement* element = component.loadActorElement(path))
            elements.push_back(element);
    for (const auto& key : props)
        if (kPropElement* element = component.loadPropElement(key.path, key.token))
            elements.push_back(element);
    frames(world, 20, 0.0f);
    std::vector<kInstance*> instances;
    for (kElement* element : elements)
        if (element->hasState(kElement::ELEMENT_LOADED))
            if (kInstance* instance = element->createInstance(kTransform()))
            {
                instance->submitActivationTransaction();
                instances.push_back(instance);
            }
    frames(world, 20, 0.1f);
    for (kInstance* instance : instances)
        instance->submitDestroyTransaction();
    frames(world, 2, 0.0f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static rendertest::RecordingRenderer* const renderer = setUp();
    kWorld* world = fuzzLoadWorld(data, size);
    if (!world)
        return 0;
    world->flushSceneDatabase();
    for (kWorldComponent* component : world->getWorldComponents())
        if (auto* animation = tessan_cast<kAnimationComponent>(component))
        {
            animation->setRenderer(renderer);
            useMaps(*world, *animation);
        }
    kScribe writer(kScribe::BINARY_WRITE);
    kWorldSystem::get()->saveWorld(*world, writer);
    writer.close();
    kWorldSystem::get()->releaseWorld(*world);
    renderer->log.clear();
    for (int i = 0; i < 4; ++i)
        assetdisc::frame();
    return 0;
}
