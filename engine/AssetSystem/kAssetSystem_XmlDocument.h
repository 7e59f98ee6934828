#pragma once
// The engine's names for the XML dependency (TinyXML) and the document class
// with the engine's two loaders: from a memory buffer the engine read itself,
// and from a file read as a blob asset through the asset system.
#include <tinyxml.h>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

using kXmlNode = TiXmlNode;
using kXmlElement = TiXmlElement;
using kXmlAttribute = TiXmlAttribute;
using kXmlHandle = TiXmlHandle;
using kXmlEncoding = TiXmlEncoding;

class kXmlDocument : public TiXmlDocument, public kPooledObject
{
public:
    kXmlDocument() = default;
    ~kXmlDocument() override = default;

    // Parses a NUL-terminated copy of size bytes of text. False only when
    // the copy cannot be allocated; a malformed text leaves the document
    // with the parser's error state (Error(), ErrorDesc(), ErrorRow()).
    bool LoadMemory(unsigned long size, const char* text, kXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // Reads the file as a blob asset (synchronously), gives the blob back
    // with an immediate flush of idle assets and parses a copy. False when
    // the file cannot be read or does not parse.
    bool LoadFile(const char* path, kXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
};
