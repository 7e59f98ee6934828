#pragma once
// The engine's names for the XML dependency (TinyXML) and the document class
// with the engine's two loaders: from a memory buffer the engine read itself,
// and from a file read as a blob asset through the asset system.
//
// The parser recurses once per level of nesting, so a document nested deeply
// enough overflows the stack (and its parse time grows with the square of
// the depth). Texts come from data files, so a document nested deeper than
// MAX_DEPTH levels is refused where the parser recurses: the element parse
// of the library is entered through this engine's own definition of it
// (the library's is found under it and called), which counts the levels. A
// scan beside the parser would have to agree with it on every malformed
// text; the count cannot disagree.
//
// The parser also looks each attribute up among those of its element before
// adding it, so an element's attributes cost the square of their number
// (forty thousand on one element take seconds). In a document's load, the
// same entry counts an element's attributes before the library reads them,
// from where the parser begins the element and in the encoding the parser
// hands it (the one asked for; otherwise UTF-8 after a byte-order mark or
// the encoding the document's declaration names, and a byte a character
// before either): the start tag is read as the parser reads it, and an
// element with more than MAX_ATTRIBUTES attributes is refused at the
// attribute one too many. Text, comments, references and declarations
// around elements are the parser's to read; markup inside them opens no
// element and counts nothing. The XML fuzz target parses each input with
// the library alone as well and holds the count to what the library builds.
#include <cstdint>
#include <tinyxml.h>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

using kXmlNode = TiXmlNode;
using kXmlElement = TiXmlElement;
using kXmlAttribute = TiXmlAttribute;
using kXmlHandle = TiXmlHandle;
using kXmlEncoding = TiXmlEncoding;

class kXmlDocument : public TiXmlDocument, public kPooledObject
{
public:
    // Deepest nesting of elements a document may have; far beyond any data
    // file, far below what the parser's recursion can take.
    static constexpr std::int32_t MAX_DEPTH = 256;
    // Most attributes one element may have; far beyond any data file, and
    // few enough that their look-ups cost little.
    static constexpr std::int32_t MAX_ATTRIBUTES = 256;

    kXmlDocument() = default;
    ~kXmlDocument() override = default;

    // Parses a copy of size bytes of text, up to its first NUL: that is
    // where the parser takes a text to end, though in UTF-8 it steps over a
    // NUL inside a multi-byte character and reads on, at the square of the
    // cost (its tracker of rows and columns cannot follow it past the NUL).
    // False only when the copy cannot be allocated; a malformed text, one
    // nested deeper than MAX_DEPTH or one with an element of more than
    // MAX_ATTRIBUTES attributes, leaves the document empty with an error
    // state (Error(), ErrorDesc()) and getLoadMessage() naming the document
    // (Value(), its file name) and the line.
    bool LoadMemory(unsigned long size, const char* text, kXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // Reads the file as a blob asset (synchronously), gives the blob back
    // with an immediate flush of idle assets and parses a copy. False when
    // the file cannot be read or does not parse. The document takes the
    // path as its name.
    bool LoadFile(const char* path, kXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

    // Why the last load left the document in error ("" when it did not).
    const kString& getLoadMessage() const { return m_loadMessage; }

    // The name of the document a node belongs to (its file name), or
    // fallback when it has none; for messages that say "file:line".
    static const char* nameOf(const TiXmlNode& node, const char* fallback)
    {
        const TiXmlDocument* document = node.GetDocument();
        return document && document->Value() && *document->Value() ? document->Value() : fallback;
    }

private:
    kString m_loadMessage;
};
