// Body data files: parents read first into the same foundation, primary and
// additional parts found and changed by name, vulnerabilities, flashes and
// hit messages, the checks once every file is read, the shared cache, and
// the reader's messages for bad files.
#include "aBodySystem_BodySupport.h"

namespace
{
using namespace bodytest;

// Adds nothing to the shared fixture; it gives the data file tests a suite name of their own.
class BodyData : public BodyFixture
{
};

// Torso has a message of its own so that a child which changes Torso without listing messages can
// be seen to lose it. Head has none, and so starts with the default message.
const std::string PARENT =
    body(part("Primary", value("Name", "Torso") + value("AttachmentBone", "Spine") + value("Radius", "2") +
                             "<HitMessages><Message value=\"A\"/></HitMessages>") +
         part("Additional", value("Name", "Head") + value("AttachmentBone", "Neck") + value("Radius", "1")));

// The parent is read first, giving Torso and Head. The child's Primary needs no Name because a
// primary already exists, Head is found by its name and changed in place, and Tail matches nothing
// and is appended. The order is therefore Torso, Head, Tail.
TEST_F(BodyData, AChildChangesThePrimaryWithoutNamingItAndAddsParts)
{
    files({{"P.BDF", PARENT},
           {"C.BDF", body(part("Primary", value("Radius", "3")) +
                              part("Additional", value("Name", "Head") + value("Radius", "5")) +
                              part("Additional", value("Name", "Tail") + value("AttachmentBone", "TailBone") +
                                                     value("Radius", "0.5")),
                          "P.BDF")}});
    const aBodyComponentFoundation* found = get("C.BDF", 2.0f);
    ASSERT_NE(found, nullptr) << error.c_str();
    // The foundation carries the path that was asked for, not that of the parent read on the way.
    EXPECT_EQ(found->path, kTokenPath("C.BDF"));
    EXPECT_STREQ(found->primaryPartName.str(), "Torso");
    ASSERT_EQ(found->parts.getCount(), 3);
    // Torso and Head keep the parent's bones, since the child does not state them, while their
    // radii come from the child. Tail takes everything from the child.
    struct
    {
        const char* name;
        const char* bone;
        float radius;
    } expected[] = {{"Torso", "Spine", 3.0f}, {"Head", "Neck", 5.0f}, {"Tail", "TailBone", 0.5f}};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        const aBodyPartFoundation& p = found->parts[i];
        EXPECT_STREQ(p.name.str(), expected[i].name);
        EXPECT_STREQ(p.bone.str(), expected[i].bone);
        EXPECT_FLOAT_EQ(p.radius, expected[i].radius);
        // Changed without HitMessages: back to the default message.
        ASSERT_EQ(p.hitMessages.getCount(), 1);
        EXPECT_STREQ(p.hitMessages[0].str(), "bc_defaultHit");
        // The spheres are radius x scale.
        ASSERT_NE(p.collision, nullptr);
        // The radius field stays as written in the file and the scale goes into the sphere alone:
        // 3, 5 and 0.5 give spheres of 6, 10 and 1.
        EXPECT_FLOAT_EQ(p.collision->getRadius(), expected[i].radius * 2.0f);
        // No part here has an ObjectMask element, so each ends up with the BodyOwner mask.
        EXPECT_EQ(p.objectMask, kObjectMask::getMaskFromToken(kToken("BodyOwner")));
    }
}

// A part starts vulnerable to everything, with every bit set, and the changes are applied from top
// to bottom. All and None are keywords for the whole mask rather than names of damage types.
TEST_F(BodyData, VulnerabilityChangesApplyInOrder)
{
    // Writes the changes in the order of the list, which matters because the result depends on it:
    // Remove All followed by Add VulnFire leaves fire, while the reverse order would leave
    // nothing.
    auto changes = [](std::initializer_list<std::pair<const char*, const char*>> list)
    {
        std::string text = "<DamageTypeVulnerability>";
        for (const auto& [type, name] : list)
            text += std::string("<VulnerabilityChange type=\"") + type + "\" value=\"" + name + "\"/>";
        return text + "</DamageTypeVulnerability>";
    };
    const std::string base = value("AttachmentBone", "B") + value("Radius", "1");
    files({{"V.BDF",
            body(part("Primary",
                      value("Name", "P0") + base + changes({{"Remove", "All"}, {"Add", "VulnFire"}})) +
                 part("Additional", value("Name", "P1") + base + changes({{"Add", "None"}})) +
                 part("Additional",
                      value("Name", "P2") + base + changes({{"Add", "None"}, {"Remove", "None"}})) +
                 part("Additional", value("Name", "P3") + base + changes({{"Remove", "VulnFire"}})))}});
    const aBodyComponentFoundation* found = get("V.BDF");
    ASSERT_NE(found, nullptr) << error.c_str();
    const kMask fire = aDamageMask::getMaskFromToken(kToken("VulnFire"));
    // Remove All clears the mask to 0, and Add VulnFire then sets that one bit.
    EXPECT_EQ(found->parts[0].vulnerability, fire);
    // Adding None clears the mask instead of leaving it as it was.
    EXPECT_EQ(found->parts[1].vulnerability, 0u);
    // Add None first brings the mask to 0, then Remove None sets every bit again. The two keywords
    // undo each other here.
    EXPECT_EQ(found->parts[2].vulnerability, ~0u);
    // With no keyword before it, the removal works on the full starting mask, so every bit but
    // fire remains.
    EXPECT_EQ(found->parts[3].vulnerability, ~fire);
    EXPECT_TRUE(found->parts[0].isBodyPartVulnerable(aDamageMask(fire)));
    EXPECT_FALSE(found->parts[3].isBodyPartVulnerable(aDamageMask(fire)));
}

// Two parts use the same elements in different ways. The first has flashes for single geometries,
// a repeated message and changes to its object mask; the second has a flash for the whole body, an
// empty message list and a target indicator.
TEST_F(BodyData, FlashesMessagesMasksAndIndicators)
{
    const std::string base = value("AttachmentBone", "B") + value("Radius", "1");
    files(
        {{"F.BDF",
          "<BodyData><CollisionMask><CollidesWith value=\"BodyWall\"/></CollisionMask><BodyParts>" +
              part("Primary",
                   value("Name", "P0") + base +
                       "<GeometryColourFlashOnHit><Geometry><ID value=\"3\"/><Duration value=\"0.4\"/>"
                       "</Geometry><Geometry><ID value=\"5\"/><Colour><Green value=\"0.5\"/></Colour>"
                       "</Geometry></GeometryColourFlashOnHit>"
                       "<HitMessages><Message value=\"A\"/><Message value=\"B\"/>"
                       "<Message value=\"A\"/></HitMessages>"
                       "<IgnoreAttacks value=\"true\"/>"
                       "<ObjectMask><MaskChange type=\"Add\" value=\"BodyExtra\"/>"
                       "<MaskChange type=\"Remove\" value=\"BodyOwner\"/></ObjectMask>") +
              part("Additional", value("Name", "P1") + base +
                                     "<GeometryColourFlashOnHit><Geometry><ID value=\"4\"/></Geometry>"
                                     "<Geometry><ID value=\"All\"/><Duration value=\"0.5\"/><Colour>"
                                     "<Red value=\"0.25\"/></Colour></Geometry></GeometryColourFlashOnHit>"
                                     "<HitMessages></HitMessages>"
                                     "<TargetIndicator value=\"\\\\T.XML\" wait=\"1.0\" duration=\"0.5\"/>") +
              "</BodyParts></BodyData>"}});
    const aBodyComponentFoundation* found = get("F.BDF");
    ASSERT_NE(found, nullptr) << error.c_str();
    EXPECT_EQ(found->collisionMask, kObjectMask::getMaskFromToken(kToken("BodyWall")));
    const aBodyPartFoundation& p0 = found->parts[0];
    ASSERT_EQ(p0.flashes.getCount(), 2);
    EXPECT_EQ(p0.flashes[0].geometry, 3u);
    EXPECT_FLOAT_EQ(p0.flashes[0].duration, 0.4f);
    // The first entry has no Colour element and gets opaque red, the default.
    EXPECT_EQ(p0.flashes[0].colour, kColour(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(p0.flashes[1].geometry, 5u);
    // The second entry has no Duration and gets 0.2 seconds.
    EXPECT_FLOAT_EQ(p0.flashes[1].duration, 0.2f);
    // Once a Colour element is present, the channels it leaves out are 0 rather than those of the
    // default red, so Green 0.5 alone gives (0, 0.5, 0). Alpha stays 1.
    EXPECT_EQ(p0.flashes[1].colour, kColour(0.0f, 0.5f, 0.0f, 1.0f));
    // The file lists A, B, A. The repeated A is dropped and the first one keeps its place, leaving
    // A, B.
    ASSERT_EQ(p0.hitMessages.getCount(), 2);
    EXPECT_STREQ(p0.hitMessages[0].str(), "A");
    EXPECT_STREQ(p0.hitMessages[1].str(), "B");
    EXPECT_TRUE(p0.ignoresAttacks);
    // The mask starts as BodyOwner. Adding BodyExtra gives both bits, and removing BodyOwner
    // leaves BodyExtra alone.
    EXPECT_EQ(p0.objectMask, kObjectMask::getMaskFromToken(kToken("BodyExtra")));
    // "All" sets the body's flash and empties the part's list.
    const aBodyPartFoundation& p1 = found->parts[1];
    // The entry for geometry 4 stands before the one for All in the file, so the empty list shows
    // that entries already read are thrown away too.
    EXPECT_TRUE(p1.flashes.isEmpty());
    EXPECT_FLOAT_EQ(found->allPartsFlashDuration, 0.5f);
    EXPECT_EQ(found->allPartsFlashColour, kColour(0.25f, 0.0f, 0.0f, 1.0f));
    // An empty HitMessages element means that the part sends nothing. Leaving the element out
    // would give the default message instead.
    EXPECT_TRUE(p1.hitMessages.isEmpty());
    // The first part's setting does not carry over to the next part in the same file.
    EXPECT_FALSE(p1.ignoresAttacks);
    EXPECT_FLOAT_EQ(p1.indicatorWait, 1.0f);
    EXPECT_FLOAT_EQ(p1.indicatorDuration, 0.5f);
}

TEST_F(BodyData, TheBodyFlashDefaultsToAFifthOfASecondOfRed)
{
    files({{"D.BDF", body(part("Primary",
                               value("Name", "P") + value("AttachmentBone", "B") + value("Radius", "1")))}});
    const aBodyComponentFoundation* found = get("D.BDF");
    ASSERT_NE(found, nullptr) << error.c_str();
    // The body's defaults are the same 0.2 seconds and opaque red that a single geometry gets when
    // its entry leaves them out.
    EXPECT_FLOAT_EQ(found->allPartsFlashDuration, 0.2f);
    EXPECT_EQ(found->allPartsFlashColour, kColour(1.0f, 0.0f, 0.0f, 1.0f));
}

// The cache is keyed by path and counts its users. The scale is not part of the key, so it has an
// effect only when the file is really read.
TEST_F(BodyData, FoundationsAreSharedByPathAndGoWithTheirLastRelease)
{
    files({{"P.BDF", PARENT}});
    const aBodyComponentFoundation* first = get("P.BDF", 1.0f);
    ASSERT_NE(first, nullptr) << error.c_str();
    // A second owner with another scale shares the first owner's spheres.
    const aBodyComponentFoundation* second = get("P.BDF", 3.0f);
    EXPECT_EQ(second, first);
    // The file's radius of 2 was multiplied by the first request's scale of 1. The second
    // request's scale of 3 is not applied, as the spheres exist already.
    EXPECT_FLOAT_EQ(second->parts[0].collision->getRadius(), 2.0f);
    EXPECT_EQ(bodies().getReferenceCount(kTokenPath("P.BDF")), 2);
    bodies().releaseBodyComponentFoundation(*first);
    EXPECT_EQ(bodies().getReferenceCount(kTokenPath("P.BDF")), 1);
    // Both requests returned the same pointer, so releasing it twice gives back both references.
    // The second release brings the count to 0 and drops the entry, after which neither pointer
    // may be used.
    bodies().releaseBodyComponentFoundation(*first);
    EXPECT_EQ(bodies().getCachedCount(), 0);
    // Read again after the last release.
    const aBodyComponentFoundation* again = get("P.BDF", 3.0f);
    ASSERT_NE(again, nullptr);
    // The file is read anew and this request's scale counts: 2 x 3 = 6.
    EXPECT_FLOAT_EQ(again->parts[0].collision->getRadius(), 6.0f);
    // Each successful get adds a reference, so this one is paired with a release of its own.
    bodies().releaseBodyComponentFoundation(*again);
}

// No files are supplied here, so the request meets a pak that has not loaded. The message differs
// from the one for a file that cannot be found in a loaded pak, and the failure leaves no entry
// behind.
TEST_F(BodyData, ARequestBeforeThePakHasLoadedFailsAndCachesNothing)
{
    EXPECT_EQ(get("SUB\\P.BDF"), nullptr);
    EXPECT_STREQ(error.c_str(), "TextPak hasn't finished loading so aBodySystem can't open file SUB\\P.BDF");
    EXPECT_EQ(bodies().getCachedCount(), 0);
}

TEST_F(BodyData, BadFilesFailWithTheReadersMessage)
{
    // The required tags are kept as separate pieces so that a case can leave out just one of them.
    const std::string bone = value("AttachmentBone", "B");
    const std::string radius = value("Radius", "1");
    const std::string named = value("Name", "P") + bone + radius;
    const std::string primary = part("Primary", named);
    // Errors found while reading an element end with this text, naming the file. Errors from the
    // final checks, from a file without a root element and from a parent that cannot be found name
    // the file in their own wording, so those cases do not add it.
    const std::string suffix = " Error in aBodySystem, file: X.BDF.";
    // Puts the given element after a valid name, bone and radius, so that the element under test
    // is the sole cause of the failure. A tag may therefore appear twice in the part, and the
    // second one is still checked.
    auto onPart = [&](const std::string& inner) { return body(part("Primary", named + inner)); };
    // Messages are compared in full, odd spellings such as BodyPartss included, so a change of
    // wording in the reader must be made here too. Some cases pass the reading and fail in the
    // final checks: a lone Additional part is well formed but leaves the body without a primary,
    // and a radius of 0 is a valid float but too small for a sphere.
    struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {body(part("Primary", value("Name", "") + bone + radius)),
         "Error when parsing BodyPartss Name. The value attribute is either misspelled or absent. Please "
         "insert the "
         "attribute holding a valid string." +
             suffix},
        {body(primary + part("Additional", bone + radius)),
         "Error when parsing BodyParts. The Name tag is mandatory when specifying a new body part (or the "
         "primary "
         "for the first time) and it's absent. Please insert the tag with a value attribute holding a valid "
         "string, so we know which part we're dealing with." +
             suffix},
        {body(part("Primary", bone + radius)),
         "Error when parsing BodyParts. The Name tag is mandatory when specifying a new body part (or the "
         "primary "
         "for the first time) and it's absent. Please insert the tag with a value attribute holding a valid "
         "string, so we know which part we're dealing with." +
             suffix},
        {body(primary + part("Primary", value("Name", "Q"))),
         "Error when parsing BodyParts. The Name tag can not be specified for the primary after its already "
         "been "
         "defined. Please remove this tag and rename the primary in a parent file if necessary." +
             suffix},
        {onPart(value("AttachmentBone", "")),
         "Error when parsing BodyPartss AttachmentBone. The value attribute is either misspelled or absent. "
         "Please "
         "insert the attribute holding a valid string, or remove the tag." +
             suffix},
        {body(part("Primary", value("Name", "P") + radius)),
         "Error when parsing BodyParts. The AttachmentBone tag is mandatory when specifying a new body part "
         "(or the "
         "primary for the first time) and it's absent. Please insert the tag with a value attribute holding "
         "a valid "
         "string, so we know which bone to attach to." +
             suffix},
        {onPart(value("Radius", "")),
         "Error when parsing BodyPartss Radius. The value attribute is either misspelled or absent. Please "
         "insert "
         "the attribute holding a valid float, or remove the overriding Radius tag." +
             suffix},
        {body(part("Primary", value("Name", "P") + bone)),
         "Error when parsing BodyParts. The Radius tag is mandatory when specifying a new body part (or the "
         "primary "
         "for the first time) and it's absent. Please insert the tag with a value attribute holding a valid "
         "float, "
         "so we know this parts radius." +
             suffix},
        {onPart(value("IgnoreAttacks", "")), "Error when parsing BodyPartss IgnoreAttacks. The value "
                                             "attribute is either misspelled or absent. Please "
                                             "insert the attribute holding either true or false." +
                                                 suffix},
        {onPart(value("IgnoreAttacks", "yes")), "Error when parsing BodyPartss IgnoreAttacks. The value "
                                                "attribute contains an unrecognized value. Please "
                                                "insert the attribute holding either true or false." +
                                                    suffix},
        {onPart("<TargetIndicator value=\"\" wait=\"1\" duration=\"1\"/>"),
         "Error when parsing BodyPartss TargetIndicator. The value attribute is either absent or not a valid "
         "path." +
             suffix},
        {onPart("<TargetIndicator value=\"T\" duration=\"1\"/>"),
         "Error when parsing BodyPartss TargetIndicator. The wait attribute is either misspelled or absent. "
         "Please "
         "insert the attribute holding a valid float." +
             suffix},
        {onPart("<TargetIndicator value=\"T\" wait=\"1\"/>"),
         "Error when parsing BodyPartss TargetIndicator. The duration attribute is either misspelled or "
         "absent. "
         "Please insert the attribute holding a valid float." +
             suffix},
        {onPart("<ObjectMask><MaskChange type=\"Flip\" value=\"A\"/></ObjectMask>"),
         "Error when parsing ObjectMasks MaskChange. The type attribute is either misspelled or absent. "
         "Please "
         "insert the attribute with either the string Add or Remove" +
             suffix},
        {onPart("<ObjectMask><MaskChange type=\"Add\"/></ObjectMask>"),
         "Error when parsing ObjectMasks MaskChange. The value attribute is either misspelled or absent." +
             suffix},
        {onPart("<DamageTypeVulnerability><VulnerabilityChange value=\"A\"/></DamageTypeVulnerability>"),
         "Error when parsing DamageTypeVulnerabilitys VulnerabilityChange. The type attribute is either "
         "misspelled "
         "or absent. Please insert the attribute with either the string Add or Remove" +
             suffix},
        {onPart("<DamageTypeVulnerability><VulnerabilityChange type=\"Add\"/></DamageTypeVulnerability>"),
         "Error when parsing DamageTypeVulnerabilitys VulnerabilityChange. The value attribute is either "
         "misspelled "
         "or absent. Please insert the attribute holding either a string representing the damage type, or "
         "the All "
         "keyword." +
             suffix},
        {onPart("<GeometryColourFlashOnHit><Geometry><ID/></Geometry></GeometryColourFlashOnHit>"),
         "Error when parsing GeometryColourFlashOnHits ID. The value attribute is either misspelled or "
         "absent. "
         "Please insert the attribute holding a valid integer so we know what geometry we're dealing with." +
             suffix},
        {onPart("<GeometryColourFlashOnHit><Geometry/></GeometryColourFlashOnHit>"),
         "Error when parsing GeometryColourFlashOnHits Geometry. The ID tag is either misspelled or absent. "
         "Please "
         "insert the tag holding a valid integer so we know what geometry we're dealing with." +
             suffix},
        {onPart("<HitMessages><Message/></HitMessages>"),
         "Error when parsing HitMessagess Message. The value attribute is either misspelled or absent. "
         "Please "
         "insert the attribute holding a message name (follows C++ style conventions)." +
             suffix},
        {body(part("Main", named)), "Error when parsing a BodyPart. The type attribute is either misspelled "
                                    "or absent. Please insert the "
                                    "attribute holding a valid string of either Primary or Additional." +
                                        suffix},
        {"<BodyData><CollisionMask><CollidesWith/></CollisionMask></BodyData>",
         "Error when parsing a CollidesWith. The value attribute is misspelled or absent. Please insert it "
         "with a "
         "valid string so we know what objects types we collide with." +
             suffix},
        {body(part("Additional", named)), "Body part foundation finalization for X.BDF failed. The Primary "
                                          "body part has not been defined yet."},
        {body(part("Primary", value("Name", "P") + bone + value("Radius", "0"))),
         "Body part foundation finalization for X.BDF failed. The Primary body part has not been been given "
         "a radius "
         "value yet, or the value is invalid (negative or too small)."},
        {"<!-- nothing -->", "ERROR: Unable to get the root element from body data file X.BDF. Please ensure "
                             "the file begins and ends "
                             "with <BodyData> tags."},
        {body(primary, "MISSING.BDF"),
         "ERROR: Unable to find the file MISSING.BDF in the aBodySystem textPak for reading of body data"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Every case reuses the name X.BDF. This works because a failed read caches nothing; an
        // entry left by one case would be found by the next.
        files({{"X.BDF", c.text}});
        EXPECT_EQ(get("X.BDF"), nullptr);
        EXPECT_EQ(std::string(error.c_str()), c.message);
        EXPECT_EQ(bodies().getCachedCount(), 0);
    }
}

// BADPARENT holds an additional part without a name, so reading it as a parent fails. SELF names
// itself as its parent, and LOOPA and LOOPB name each other.
TEST_F(BodyData, AParentsErrorPassesUnchangedAndAFileCannotInheritItself)
{
    files({{"BADPARENT.BDF", body(part("Additional", value("Radius", "1")))},
           {"CHILD.BDF", body("", "BADPARENT.BDF")},
           {"SELF.BDF", body("", "SELF.BDF")},
           {"LOOPA.BDF", body("", "LOOPB.BDF")},
           {"LOOPB.BDF", body("", "LOOPA.BDF")}});
    EXPECT_EQ(get("CHILD.BDF"), nullptr);
    // The error names the file in which the problem lies.
    EXPECT_NE(std::string(error.c_str()).find(" Error in aBodySystem, file: BADPARENT.BDF."),
              std::string::npos);
    // The child adds nothing to its parent's message, so its own name must not appear anywhere in
    // it.
    EXPECT_EQ(std::string(error.c_str()).find("CHILD"), std::string::npos);
    EXPECT_EQ(get("SELF.BDF"), nullptr);
    EXPECT_STREQ(error.c_str(), "ERROR: The body data file SELF.BDF inherits from itself");
    EXPECT_EQ(get("LOOPA.BDF"), nullptr);
    // Reading goes from LOOPA to LOOPB and back to LOOPA. The message names the file that came up
    // a second time, which here is also the one requested.
    EXPECT_STREQ(error.c_str(), "ERROR: The body data file LOOPA.BDF inherits from itself");
}

TEST_F(BodyData, MalformedXmlNamesTheFileAndLine)
{
    files({{"BROKEN.BDF", "<BodyData>\n<BodyParts>\n<BodyPart type=\"Primary\">\n</BodyData>"}});
    EXPECT_EQ(get("BROKEN.BDF"), nullptr);
    const std::string message = error.c_str();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text. The parser's own description of the problem is left
    // unchecked, and its wording may vary.
    EXPECT_EQ(message.rfind(
                  "ERROR: Unable to load the file BROKEN.BDF in the aBodySystem textPak for reading of body "
                  "data (",
                  0),
              0u)
        << message;
    // The parser stops at the mismatched end tag on line 4.
    EXPECT_NE(message.find("(BROKEN.BDF:4:"), std::string::npos) << message;
}

// NaN passes every "below the bound" test (a NaN radius is not < epsilon)
// and infinities make spheres without end: every float of the file that is
// not a finite number fails, with its tag, line and file.
TEST_F(BodyData, NonFiniteNumbersFailNamingTagLineAndFile)
{
    // The spellings are ones that C's own float parsing accepts as numbers, so a failed conversion
    // alone would not catch them. The last column is the text as the file has it, which the
    // message must repeat unchanged: -INFINITY stays in capitals. For a target indicator the tag
    // named is the element, whether wait or duration holds the bad value.
    struct
    {
        const char* element;
        const char* tag;
        const char* shown;
    } cases[] = {
        {"<Radius value=\"nan\"/>", "Radius", "nan"},
        {"<Radius value=\"inf\"/>", "Radius", "inf"},
        {"<Radius value=\"-INFINITY\"/>", "Radius", "-INFINITY"},
        {"<TargetIndicator value=\"T.XML\" wait=\"nan\" duration=\"1\"/>", "TargetIndicator", "nan"},
        {"<TargetIndicator value=\"T.XML\" wait=\"1\" duration=\"inf\"/>", "TargetIndicator", "inf"},
        {"<GeometryColourFlashOnHit><Geometry><ID value=\"1\"/>\n<Duration value=\"nan\"/></Geometry>"
         "</GeometryColourFlashOnHit>",
         "Duration", "nan"},
        {"<GeometryColourFlashOnHit><Geometry><ID value=\"1\"/><Colour>\n<Green value=\"inf\"/></Colour>"
         "</Geometry></GeometryColourFlashOnHit>",
         "Green", "inf"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        // The element sits on line 3 of the file; a line break inside it
        // moves the tag to line 4.
        const std::string text = std::string("<BodyData><BodyParts>\n<BodyPart type=\"Primary\">") +
                                 "<Name value=\"P\"/><AttachmentBone value=\"B\"/><Radius value=\"1\"/>\n" +
                                 c.element + "</BodyPart></BodyParts></BodyData>";
        const int line = std::string(c.element).find('\n') == std::string::npos ? 3 : 4;
        files({{"X.BDF", text}});
        EXPECT_EQ(get("X.BDF"), nullptr);
        EXPECT_EQ(std::string(error.c_str()),
                  std::string("Error when parsing ") + c.tag + " at line " + std::to_string(line) +
                      ". The value \"" + c.shown +
                      "\" is not a finite number. Error in aBodySystem, file: X.BDF.");
        EXPECT_EQ(bodies().getCachedCount(), 0);
    }
}
} // namespace
