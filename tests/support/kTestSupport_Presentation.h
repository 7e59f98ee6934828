#pragma once
// Presentation files for tests of the GUI system and the screens that use
// it: BGF bytes of a scene holding the given contracts, each an element of
// type "contract" with its class and integer properties. Link bgfbuild.
#include <string>
#include <utility>
#include <vector>

#include "tools/bgf/bgfbuild.h"

namespace presentationtest
{

struct Contract
{
    std::string className;
    std::vector<std::pair<std::string, int>> ints;
};

inline std::vector<std::uint8_t> presentation(const std::vector<Contract>& contracts = {})
{
    bgfbuild::Presentation p;
    bgfbuild::Record scene;
    bgfbuild::element(1, "scene", scene);
    p.elements.push_back(scene);
    p.tree.push_back({1, static_cast<std::uint32_t>(contracts.size()), true});
    std::uint64_t id = 2;
    for (const Contract& c : contracts)
    {
        bgfbuild::Record r;
        bgfbuild::element(id, "contract", r);
        bgfbuild::Attribute a;
        bgfbuild::attribute("contract", "_VZContractClass", bgfbuild::codeOfName("string"), a);
        a.text = c.className;
        r.attributes.push_back(a);
        for (const auto& [name, value] : c.ints)
        {
            bgfbuild::Attribute v;
            bgfbuild::attribute("contract", name, bgfbuild::codeOfName("int32"), v);
            v.ints.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)));
            r.attributes.push_back(v);
        }
        p.elements.push_back(r);
        p.tree.push_back({id, 0, true});
        ++id;
    }
    return bgfbuild::write(p);
}

} // namespace presentationtest
