// Reading XML from memory: the parser gets a copy that ends where the given
// text ends, whatever the text's last bytes are.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/MemorySystem/kMemorySystem.h"

namespace
{
// A heap whose blocks are followed by the rest of a well-formed document, so
// that a parser reading past the end of its copy would find text that
// completes the element.
class tTrailingTextHeap : public kHeap
{
public:
    static constexpr const char* TRAIL = "AAAA=\"1\"/>";

    tTrailingTextHeap()
        : kHeap("TrailingTextHeap", nullptr, &kMemorySystem::get().getSegmentManager(), nullptr, false, true)
    {
    }
    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override
    {
        const std::size_t trail = std::strlen(TRAIL) + 1;
        auto* block = static_cast<char*>(kHeap::malloc(size + trail, alignment, file, line));
        if (block)
            std::memcpy(block + size, TRAIL, trail);
        return block;
    }
};
} // namespace

TEST(XmlDocument, TextEndingInsideAMultiByteCharacterIsNotReadPastItsEnd)
{
    tTrailingTextHeap heap;
    // Each text ends inside a character of two, three or four bytes: in an
    // attribute value, an attribute name, an element name and in text.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?><R P=\"L\xC2", "<?xml version=\"1.0\"?><R P=\"L\xE4",
        "<?xml version=\"1.0\"?><R P='\xF0",   "<?xml version=\"1.0\"?><R P=\"\xE4m",
        "<?xml version=\"1.0\"?><R x\xC2",     "<?xml version=\"1.0\"?><R\xE4",
        "<?xml version=\"1.0\"?><R>t\xE4",     "<?xml version=\"1.0\"?><R P=\"\xF8",
        "<?xml version=\"1.0\"?><R P=\"\xFC",  "<?xml version=\"1.0\"?><R P=\"\xFF",
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        kXmlDocument* document = new (heap) kXmlDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->LoadMemory(static_cast<unsigned long>(text.size()), text.data()));
        EXPECT_TRUE(document->Error());
        // Nothing read comes from beyond the text.
        if (const kXmlElement* root = document->FirstChildElement())
            for (const kXmlAttribute* a = root->FirstAttribute(); a; a = a->Next())
            {
                EXPECT_EQ(std::strstr(a->Name(), "AAAA"), nullptr);
                EXPECT_EQ(a->ValueStr().find("AAAA"), std::string::npos);
            }
        delete document;
    }
}
