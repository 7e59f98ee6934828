// replicationseeds: writes the seed inputs of the replication-message fuzz
// target with the animated elements' own message writer: an actor and a
// prop element made from an in-memory template that fills every field the
// message carries (model and mesh files, radius, several animations, texture
// restorations and swaps) and, for the prop, its default animation.
//
//   replicationseeds <corpus folder>
//
// Not part of the build's default targets: its output is kept in the
// repository (tests/fuzz/replication_corpus) and made again only when the
// message changes. No file system is started, so the elements' own load
// fails; the message is written from the template all the same.
#include <cstdio>
#include <string>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tools/common/seedfile.h"

namespace
{
void fill(kAnimationTemplate& tmpl)
{
    kAnimationTemplateData* d = tmpl.createData();
    d->m_modelFilename = kTokenPath("ACTORS/HERO.TMF");
    d->m_meshFilename = kTokenPath("ACTORS/HERO.NIF");
    d->m_radius = 2.5f;
    d->m_maxRing = 3;
    d->addAnimation(kToken("walk"), kTokenPath("ACTORS/WALK.TAF"));
    d->addAnimation(kToken("run"), kTokenPath("ACTORS/RUN.TAF"));
    d->addTextureRestoration(kToken("body"), kToken("skin"));
    d->addTextureRestoration(kToken("face"), kToken("eyes"));
    d->addTextureSwap(kToken("cape"), kToken("cloth"), kTokenPath("TEXTURES/CAPE.NIF"));
    d->addTextureSwap(kToken("belt"), kToken("leather"), kTokenPath("TEXTURES/BELT.NIF"));
}

bool save(const std::string& file, kSink& sink)
{
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    return writeSeedFile("replicationseeds", file, std::string(data, size > 0 ? static_cast<std::size_t>(size) : 0));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: replicationseeds <corpus folder>\n");
        return 2;
    }
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    if (!kAnimationSystem::create(kString("kAnimationSystem"), heap))
        return 1;
    bool ok = false;
    {
        kWorld world;
        world.initialise();
        auto* component = new kAnimationComponent(world);
        world.addWorldComponent(component);
        kAnimationTemplate actorTemplate;
        fill(actorTemplate);
        kAnimationTemplate propTemplate;
        fill(propTemplate);
        kActorElement* actor = component->loadActorElement(actorTemplate);
        kPropElement* prop = component->loadPropElement(propTemplate, kToken("spin"));
        kSink actorSink;
        kSink propSink;
        const std::string folder = argv[1];
        ok = actor && prop && actor->generateReplicationMessage(actorSink, 0x0107) &&
             prop->generateReplicationMessage(propSink, 0xBEEF) &&
             save(folder + "/actor_every_field.bin", actorSink) && save(folder + "/prop_every_field.bin", propSink);
    }
    kAnimationSystem::destroy();
    return ok ? 0 : 1;
}
