// Fuzz target: actor templates, from their XML file or from an archive, as
// an animated element takes them. The first byte picks the form ('X': the
// template XML, 'T': a text archive, anything else: a binary archive) of a
// template written under "Template". A template that is read is walked as
// the element walks it (every animation, restoration and swap by index up
// to its counts), copied, and written out again; a refused one says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = []
    {
        registerFactory_kAnimationTemplate();
        registerFactory_kAnimationTemplateData();
        return true;
    }();
    (void)registered;
    if (size < 1 || size > (1u << 16))
        return 0;
    const char form = static_cast<char>(data[0]);
    kAnimationTemplate* tmpl = nullptr;
    if (form == 'X')
    {
        kXmlDocument document;
        document.SetValue("ACTOR.XML");
        if (!document.LoadMemory(static_cast<unsigned long>(size - 1), reinterpret_cast<const char*>(data + 1)) ||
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
    delete tmpl;
    return 0;
}
