// Loading a 5,000-element presentation from its BGF file (the runtime's own
// loader, creating every element in the hub, storing the attributes and
// fixing up the references) against TinyXML parsing the same content as
// XML into its document tree. Both leave their result out of the timing's
// teardown: the presentation is deleted and the document freed with the
// clock paused. A second load is one node with very many children.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "tools/bgf/bgfbuild.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"

namespace
{

using namespace Vuzor;

VZTestSupport::CMallocHeap g_Heap;

constexpr int ELEMENTS = 5000;

// A scene with 1,000 layers, each holding a text and a model, the models
// referring forward to their buffers; a logic event per layer.
std::string MakeXml()
{
    std::string xml = "<bgf byteorder=\"little\" idwidth=\"4\">\n"
                      "<element id=\"1\" type=\"scene\"><attribute name=\"name\">Bench</attribute>"
                      "<attribute name=\"backgroundcolor\">0 0 0 255</attribute></element>\n";
    std::string tree = "<tree><node id=\"1\">";
    const int layers = (ELEMENTS - 1) / 4;
    for (int i = 0; i < layers; ++i)
    {
        const std::string n = std::to_string(i);
        const int base = 2 + i * 4;
        const std::string layer = std::to_string(base), text = std::to_string(base + 1),
                          model = std::to_string(base + 2), buffer = std::to_string(base + 3);
        xml += "<element id=\"" + layer + "\" type=\"layer\"><attribute name=\"name\">Layer" + n +
               "</attribute><attribute name=\"position\">" + n +
               " 0 0 1</attribute><attribute name=\"color\">10 20 30 255</attribute>"
               "<attribute name=\"opacity\">0.5</attribute></element>\n"
               "<element id=\"" +
               text + "\" type=\"text\"><attribute name=\"name\">Text" + n +
               "</attribute><attribute name=\"textstring\">Entry number " + n +
               "</attribute><attribute name=\"textcolor\">255 255 255 255</attribute>"
               "<attribute name=\"size\">24</attribute><attribute name=\"position\">0 " +
               n +
               " 0 1</attribute></element>\n"
               "<element id=\"" +
               model + "\" type=\"model\"><attribute name=\"name\">Model" + n +
               "</attribute><attribute name=\"modelbufref\">" + buffer +
               "</attribute><attribute name=\"position\">1 2 3 1</attribute></element>\n"
               "<element id=\"" +
               buffer +
               "\" type=\"modelbuffer\"><attribute name=\"bufferdata\">"
               "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16</attribute></element>\n";
        tree += "<node id=\"" + layer + "\"><node id=\"" + text + "\"/><node id=\"" + model + "\"/></node>";
    }
    for (int i = 0; i < layers; ++i)
    {
        xml += "<event id=\"" + std::to_string(100000 + i) +
               "\"><attribute name=\"name\">onselect</attribute>"
               "<attribute name=\"targetid\">" +
               std::to_string(3 + i * 4) + "</attribute></event>\n";
    }
    return xml + tree + "</node></tree></bgf>\n";
}

struct SContent
{
    SContent()
    {
        xml = MakeXml();
        bgfbuild::Presentation p;
        std::string error;
        if (!bgfbuild::fromXml(xml, p, error))
        {
            std::abort();
        }
        bgf = bgfbuild::write(p);
    }
    std::string xml;
    std::vector<std::uint8_t> bgf;
};

const SContent& Content()
{
    static const SContent content;
    return content;
}

// Loads the file once an iteration; the presentation is deleted with the
// clock paused.
void LoadRepeatedly(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    CKernel kernel;
    for (auto _ : state)
    {
        CPresentation* presentation = kernel.CreatePresentation("bench");
        CMemoryInputStream stream(bytes.data(), static_cast<long>(bytes.size()));
        CBGFDeserializer importer(kernel);
        if (!kernel.StreamPresentation(&stream, &importer, presentation))
        {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        state.PauseTiming();
        kernel.DeletePresentation(presentation);
        state.ResumeTiming();
    }
}

void BM_LoadBGF(benchmark::State& state)
{
    CMemoryPoolManager::SetHeap(&g_Heap);
    const SContent& content = Content();
    LoadRepeatedly(state, content.bgf);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.bgf.size()));
    state.counters["elements"] = ELEMENTS;
}
BENCHMARK(BM_LoadBGF)->Unit(benchmark::kMillisecond);

// One scene holding state.range(0) children, each a bare node: the time per
// child (items per second) stays flat from 1,000 to 100,000 children when
// appending a child does not walk its elder siblings.
void BM_LoadWideNode(benchmark::State& state)
{
    CMemoryPoolManager::SetHeap(&g_Heap);
    const auto children = static_cast<std::uint64_t>(state.range(0));
    bgfbuild::Presentation p;
    p.elements.resize(children + 1);
    if (!bgfbuild::element(1, "scene", p.elements[0]))
    {
        state.SkipWithError("no scene type");
        return;
    }
    p.tree.push_back(bgfbuild::Node{1, static_cast<std::uint32_t>(children), true});
    for (std::uint64_t i = 0; i < children; ++i)
    {
        bgfbuild::element(i + 2, "node", p.elements[i + 1]);
        p.tree.push_back(bgfbuild::Node{i + 2, 0, true});
    }
    LoadRepeatedly(state, bgfbuild::write(p));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * children));
    state.counters["children"] = static_cast<double>(children);
}
// Long enough that the largest load runs several times over warm memory.
BENCHMARK(BM_LoadWideNode)->Arg(1000)->Arg(100000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void BM_ParseXmlTinyXml(benchmark::State& state)
{
    const SContent& content = Content();
    for (auto _ : state)
    {
        auto* doc = new TiXmlDocument();
        doc->Parse(content.xml.c_str());
        benchmark::DoNotOptimize(doc->RootElement());
        state.PauseTiming();
        delete doc;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.xml.size()));
}
BENCHMARK(BM_ParseXmlTinyXml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
