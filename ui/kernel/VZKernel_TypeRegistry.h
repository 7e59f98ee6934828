/*
 * Turns one macro table into the constants, storage structures and records that describe elements
 * and their attributes. Each use defines a small macro, hands it to VZ_ELEMENT_TYPES or a VZ_ALL
 * list and undefines it again. An attribute's index, its field in SAttributeMap and its slots in
 * STypeInfo2 all follow from its position in the flattened list. A lookup by name goes through
 * CAttributeTypeManager::FindType to a record and through FindAttribute to an index, which selects
 * the type code and the byte offset. The offsets are zero until they are measured at run time.
 */
#pragma once
// The 38 element types: names, type hashes, type ids, kind masks, the
// attributes each declares, the storage structure of each type, and the
// registry that finds a type record by its hash.
//
// Everything is generated from one table: VZ_ELEMENT_TYPES lists the types
// in registration order (the n-th type owns bit n of the 64-bit type id)
// with their parents; VZ_OWN_<TYPE> lists the attributes a type declares
// beyond its parent's (declaring type, constant name, name, value type code,
// field type); VZ_ALL_<TYPE> chains them from the root, so a derived type
// has every attribute of its ancestors at the same index.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/kernel/VZKernel_Hash.h"
#include "ui/kernel/VZKernel_Memory.h"
#include "ui/kernel/VZKernel_Values.h"

// clang-format off
#define VZ_ELEMENT_TYPES(X) \
    X(Element, ELEMENT, "element", NONE) \
    X(Asset, ASSET, "asset", ELEMENT) \
    X(Transparent, TRANSPARENT, "transparent", ASSET) \
    X(Node, NODE, "node", TRANSPARENT) \
    X(Behavior, BEHAVIOR, "behavior", ASSET) \
    X(Contract, CONTRACT, "contract", BEHAVIOR) \
    X(Group, GROUP, "group", NODE) \
    X(TimeContext, TIMECONTEXT, "timecontext", GROUP) \
    X(Scene, SCENE, "scene", TIMECONTEXT) \
    X(Component, COMPONENT, "component", TIMECONTEXT) \
    X(Model, MODEL, "model", NODE) \
    X(Camera, CAMERA, "camera", NODE) \
    X(Light, LIGHT, "light", NODE) \
    X(Layer, LAYER, "layer", NODE) \
    X(Material, MATERIAL, "material", TRANSPARENT) \
    X(ImageBase, IMAGEBASE, "imagebase", ASSET) \
    X(Image, IMAGE, "image", IMAGEBASE) \
    X(SoundBase, SOUNDBASE, "soundbase", ASSET) \
    X(Music, MUSIC, "music", SOUNDBASE) \
    X(Sound, SOUND, "sound", SOUNDBASE) \
    X(Video, VIDEO, "video", IMAGEBASE) \
    X(Text, TEXT, "text", NODE) \
    X(Buffer, BUFFER, "buffer", ELEMENT) \
    X(ModelBuffer, MODELBUFFER, "modelbuffer", BUFFER) \
    X(ImageBuffer, IMAGEBUFFER, "imagebuffer", BUFFER) \
    X(ScriptBuffer, SCRIPTBUFFER, "scriptbuffer", BUFFER) \
    X(TextBuffer, TEXTBUFFER, "textbuffer", BUFFER) \
    X(SoundBuffer, SOUNDBUFFER, "soundbuffer", BUFFER) \
    X(AnimationTrack, ANIMATIONTRACK, "animationtrack", ELEMENT) \
    X(CustomEvent, CUSTOMEVENT, "customevent", NONE) \
    X(CustomFunction, CUSTOMFUNCTION, "customfunction", NONE) \
    X(Event, EVENT, "event", ELEMENT) \
    X(EventRef, EVENTREF, "eventref", EVENT) \
    X(AnimateEvent, ANIMATEEVENT, "animateevent", EVENT) \
    X(Logic, LOGIC, "logic", ASSET) \
    X(LogicEvent, LOGICEVENT, "logicevent", EVENT) \
    X(Performance, PERFORMANCE, "performance", NONE) \
    X(Memory, MEMORY, "memory", NONE)

// Indices 0 and 1 in each type that descends from element. Customevent, customfunction,
// performance and memory do not, so index 0 means something else there. The code and the field
// type are written separately and neither is derived from the other, so a new entry must keep the
// pairs used in these lists, such as 2 with bool, 5 with std::int32_t and 14 with TString.
#define VZ_OWN_ELEMENT(ATTR) \
    ATTR(ELEMENT, GLOBALACTIVE, "globalactive", 2, bool) \
    ATTR(ELEMENT, ACTIVE, "active", 2, bool)
// Indices 2 to 6. An entry added here moves the attributes of all types below asset up by one:
// pivot would go from 9 to 10. Code that uses the ATTRIB constants follows after a rebuild; a
// number written out by hand does not.
#define VZ_OWN_ASSET(ATTR) \
    ATTR(ASSET, NAME, "name", 14, TString) \
    ATTR(ASSET, PRIORITY, "priority", 5, std::int32_t) \
    ATTR(ASSET, TIMEOFFSET, "timeoffset", 5, std::int32_t) \
    ATTR(ASSET, TIMEACTIVE, "timeactive", 2, bool) \
    ATTR(ASSET, DURATION, "duration", 5, std::int32_t)
// Indices 7 and 8, which makes 9 attributes for a transparent type.
#define VZ_OWN_TRANSPARENT(ATTR) \
    ATTR(TRANSPARENT, GLOBALOPACITY, "globalopacity", 9, float) \
    ATTR(TRANSPARENT, OPACITY, "opacity", 9, float)
// Indices 9 (pivot) to 20 (orientation), 21 in all. Vectors and matrices lie by value in the
// storage structure, and the two dirty flags are ordinary attributes with an index and an offset
// like the rest.
#define VZ_OWN_NODE(ATTR) \
    ATTR(NODE, PIVOT, "pivot", 11, _VECTOR4) \
    ATTR(NODE, LOCALTRANSFORMDIRTY, "localtransformdirty", 2, bool) \
    ATTR(NODE, ROTATION, "rotation", 11, _VECTOR4) \
    ATTR(NODE, POSITIONVELOCITY, "positionvelocity", 11, _VECTOR4) \
    ATTR(NODE, SCALE, "scale", 11, _VECTOR4) \
    ATTR(NODE, ROTATIONORDER, "rotationorder", 8, std::uint32_t) \
    ATTR(NODE, GLOBALTRANSFORMDIRTY, "globaltransformdirty", 2, bool) \
    ATTR(NODE, ROTATIONVELOCITY, "rotationvelocity", 11, _VECTOR4) \
    ATTR(NODE, POSITION, "position", 11, _VECTOR4) \
    ATTR(NODE, GLOBALTRANSFORM, "globaltransform", 13, _MATRIX16) \
    ATTR(NODE, LOCALTRANSFORM, "localtransform", 13, _MATRIX16) \
    ATTR(NODE, ORIENTATION, "orientation", 8, std::uint32_t)
// Index 7, the number globalopacity has in a transparent type, because behavior branches off at
// asset. An index therefore means something only together with the type it is used on.
#define VZ_OWN_BEHAVIOR(ATTR) \
    ATTR(BEHAVIOR, SCRIPTBUFREF, "scriptbufref", 10, void*)
// Empty, but it has to exist, because both VZ_ALL_CONTRACT and the index enum expand it. A
// contract has the 8 attributes of a behavior and differs from it by name, hash and type id. The
// other empty lists work the same way.
#define VZ_OWN_CONTRACT(ATTR)
#define VZ_OWN_GROUP(ATTR)
// Indices 21 to 27, directly after node's, since group adds none. Scene and component both go on
// at 28, one with backgroundcolor and the other with slide.
#define VZ_OWN_TIMECONTEXT(ATTR) \
    ATTR(TIMECONTEXT, PAUSETIME, "pausetime", 5, std::int32_t) \
    ATTR(TIMECONTEXT, INITIALPLAYSTATE, "initialplaystate", 5, std::int32_t) \
    ATTR(TIMECONTEXT, PLAYMODE, "playmode", 5, std::int32_t) \
    ATTR(TIMECONTEXT, LOOPTIME, "looptime", 5, std::int32_t) \
    ATTR(TIMECONTEXT, TIME, "time", 5, std::int32_t) \
    ATTR(TIMECONTEXT, RESETTIME, "resettime", 5, std::int32_t) \
    ATTR(TIMECONTEXT, OFFSET, "offset", 5, std::int32_t)
#define VZ_OWN_SCENE(ATTR) \
    ATTR(SCENE, BACKGROUNDCOLOR, "backgroundcolor", 12, _COLOR4)
#define VZ_OWN_COMPONENT(ATTR) \
    ATTR(COMPONENT, SLIDE, "slide", 5, std::int32_t)
// Indices 21 and 22, the numbers that pausetime and initialplaystate have in a timecontext.
#define VZ_OWN_MODEL(ATTR) \
    ATTR(MODEL, MODELBUFREF, "modelbufref", 10, void*) \
    ATTR(MODEL, MATERIALS, "materials", 137, UVariantData)
// Indices 21 to 32, so a camera has 33 attributes.
#define VZ_OWN_CAMERA(ATTR) \
    ATTR(CAMERA, ORTHOGRAPHIC, "orthographic", 2, bool) \
    ATTR(CAMERA, CLIPFAR, "clipfar", 9, float) \
    ATTR(CAMERA, LOOKATLOCK, "lookatlock", 2, bool) \
    ATTR(CAMERA, FOGTYPE, "fogtype", 6, std::uint8_t) \
    ATTR(CAMERA, LOOKATPOINT, "lookatpoint", 11, _VECTOR4) \
    ATTR(CAMERA, FOV, "fov", 9, float) \
    ATTR(CAMERA, FOGFAR, "fogfar", 9, float) \
    ATTR(CAMERA, FOGENABLE, "fogenable", 2, bool) \
    ATTR(CAMERA, FOGMODE, "fogmode", 6, std::uint8_t) \
    ATTR(CAMERA, FOGCOLOR, "fogcolor", 12, _COLOR4) \
    ATTR(CAMERA, CLIPNEAR, "clipnear", 9, float) \
    ATTR(CAMERA, FOGNEAR, "fognear", 9, float)
// Indices 21 to 30. Diffuse, ambient and specular also occur in material, but the constants carry
// the declaring type: ATTRIB_LIGHT_DIFFUSE_ID is 22 while ATTRIB_MATERIAL_DIFFUSE_ID is 12.
#define VZ_OWN_LIGHT(ATTR) \
    ATTR(LIGHT, OUTERCONEANGLE, "outerconeangle", 9, float) \
    ATTR(LIGHT, DIFFUSE, "diffuse", 12, _COLOR4) \
    ATTR(LIGHT, RANGE, "range", 9, float) \
    ATTR(LIGHT, EXPFADE, "expfade", 9, float) \
    ATTR(LIGHT, LINEARFADE, "linearfade", 9, float) \
    ATTR(LIGHT, AMBIENT, "ambient", 12, _COLOR4) \
    ATTR(LIGHT, SOURCE, "source", 6, std::uint8_t) \
    ATTR(LIGHT, BRIGHTNESS, "brightness", 9, float) \
    ATTR(LIGHT, SPECULAR, "specular", 12, _COLOR4) \
    ATTR(LIGHT, INNERCONEANGLE, "innerconeangle", 9, float)
// Indices 21 to 29. The attribute transparent is a bool of the layer, with the constant
// ATTRIB_LAYER_TRANSPARENT_ID (24); it is unrelated to TYPE_TRANSPARENT, the hash of the type of
// that name.
#define VZ_OWN_LAYER(ATTR) \
    ATTR(LAYER, X, "x", 9, float) \
    ATTR(LAYER, Y, "y", 9, float) \
    ATTR(LAYER, LAYERHEIGHT, "layerheight", 9, float) \
    ATTR(LAYER, TRANSPARENT, "transparent", 2, bool) \
    ATTR(LAYER, LAYERWIDTH, "layerwidth", 9, float) \
    ATTR(LAYER, COLOR, "color", 12, _COLOR4) \
    ATTR(LAYER, PIVOTX, "pivotx", 9, float) \
    ATTR(LAYER, PIVOTY, "pivoty", 9, float) \
    ATTR(LAYER, BORDER, "border", 2, bool)
// Starts at 9, not 21, because material descends from transparent and not from node: it has an
// opacity but no position or transform.
#define VZ_OWN_MATERIAL(ATTR) \
    ATTR(MATERIAL, SHADETYPE, "shadetype", 6, std::uint8_t) \
    ATTR(MATERIAL, ZBUFFERWRITE, "zbufferwrite", 6, std::uint8_t) \
    ATTR(MATERIAL, TEXTURES, "textures", 137, UVariantData) \
    ATTR(MATERIAL, DIFFUSE, "diffuse", 12, _COLOR4) \
    ATTR(MATERIAL, SPECULARPOWER, "specularpower", 9, float) \
    ATTR(MATERIAL, BLENDMODE, "blendmode", 6, std::uint8_t) \
    ATTR(MATERIAL, SPECULARENABLE, "specularenable", 2, bool) \
    ATTR(MATERIAL, SUBSETINDEX, "subsetindex", 5, std::int32_t) \
    ATTR(MATERIAL, EMISSIVEPOWER, "emissivepower", 9, float) \
    ATTR(MATERIAL, FILLMODE, "fillmode", 6, std::uint8_t) \
    ATTR(MATERIAL, AMBIENT, "ambient", 12, _COLOR4) \
    ATTR(MATERIAL, SPECULAR, "specular", 12, _COLOR4) \
    ATTR(MATERIAL, CULLING, "culling", 6, std::uint8_t)
// Indices 7 to 20. The total of 21 equals that of a node, yet the two lists differ from index 7
// on, so equal counts do not mean equal layouts.
#define VZ_OWN_IMAGEBASE(ATTR) \
    ATTR(IMAGEBASE, SCALEU, "scaleu", 9, float) \
    ATTR(IMAGEBASE, SCALEV, "scalev", 9, float) \
    ATTR(IMAGEBASE, MAPPINGTYPE, "mappingtype", 6, std::uint8_t) \
    ATTR(IMAGEBASE, OPACITYPROPAGATE, "opacitypropagate", 6, std::uint8_t) \
    ATTR(IMAGEBASE, REMOTESOURCE, "remotesource", 14, TString) \
    ATTR(IMAGEBASE, PIVOTU, "pivotu", 9, float) \
    ATTR(IMAGEBASE, PIVOTV, "pivotv", 9, float) \
    ATTR(IMAGEBASE, MAPPINGMODE, "mappingmode", 6, std::uint8_t) \
    ATTR(IMAGEBASE, ROTATIONUV, "rotationuv", 9, float) \
    ATTR(IMAGEBASE, TILINGMODEHORZ, "tilingmodehorz", 6, std::uint8_t) \
    ATTR(IMAGEBASE, TILINGMODEVERT, "tilingmodevert", 6, std::uint8_t) \
    ATTR(IMAGEBASE, POSITIONU, "positionu", 9, float) \
    ATTR(IMAGEBASE, POSITIONV, "positionv", 9, float) \
    ATTR(IMAGEBASE, IMAGEBUFREF, "imagebufref", 10, void*)
#define VZ_OWN_IMAGE(ATTR)
// Indices 7 to 11. Remotesource is 9 here and 11 in imagebase. The repeated name is allowed
// because no type descends from both; within one chain it would declare the same field twice and
// fail to compile.
#define VZ_OWN_SOUNDBASE(ATTR) \
    ATTR(SOUNDBASE, VOLUME, "volume", 9, float) \
    ATTR(SOUNDBASE, MEDIADURATION, "mediaduration", 9, float) \
    ATTR(SOUNDBASE, REMOTESOURCE, "remotesource", 14, TString) \
    ATTR(SOUNDBASE, LOOP, "loop", 2, bool) \
    ATTR(SOUNDBASE, BALANCE, "balance", 9, float)
#define VZ_OWN_MUSIC(ATTR)
#define VZ_OWN_SOUND(ATTR)
// Declares volume, loop and balance anew because video descends from imagebase, not soundbase.
// ATTRIB_VIDEO_VOLUME_ID is 21 and ATTRIB_SOUNDBASE_VOLUME_ID is 7, so code that serves both must
// choose by type or look the name up in the record.
#define VZ_OWN_VIDEO(ATTR) \
    ATTR(VIDEO, VOLUME, "volume", 9, float) \
    ATTR(VIDEO, LOOP, "loop", 2, bool) \
    ATTR(VIDEO, BALANCE, "balance", 9, float)
// The longest flattened list: 21 attributes from node and 18 here make 39, against a limit of 64.
#define VZ_OWN_TEXT(ATTR) \
    ATTR(TEXT, BOXWIDTH, "boxwidth", 9, float) \
    ATTR(TEXT, TEXTCOLOR, "textcolor", 12, _COLOR4) \
    ATTR(TEXT, TRACKING, "tracking", 9, float) \
    ATTR(TEXT, SIZE, "size", 9, float) \
    ATTR(TEXT, VERTALIGN, "vertalign", 6, std::uint8_t) \
    ATTR(TEXT, LEADING, "leading", 9, float) \
    ATTR(TEXT, FONT, "font", 14, TString) \
    ATTR(TEXT, RENDERSTYLE, "renderstyle", 6, std::uint8_t) \
    ATTR(TEXT, TEXTSTRING, "textstring", 14, TString) \
    ATTR(TEXT, BACKCOLOR, "backcolor", 12, _COLOR4) \
    ATTR(TEXT, VERTSCROLL, "vertscroll", 9, float) \
    ATTR(TEXT, REMOTESTRINGSOURCE, "remotestringsource", 14, TString) \
    ATTR(TEXT, TEXTTYPE, "texttype", 6, std::uint8_t) \
    ATTR(TEXT, USEBACKCOLOR, "usebackcolor", 2, bool) \
    ATTR(TEXT, WORDWRAP, "wordwrap", 2, bool) \
    ATTR(TEXT, HORZSCROLL, "horzscroll", 9, float) \
    ATTR(TEXT, HORZALIGN, "horzalign", 6, std::uint8_t) \
    ATTR(TEXT, BOXHEIGHT, "boxheight", 9, float)
// Indices 2 to 4; the lists of the derived buffers start at 5.
#define VZ_OWN_BUFFER(ATTR) \
    ATTR(BUFFER, BUFFERDATA, "bufferdata", 133, UVariantData) \
    ATTR(BUFFER, VZSOURCEFILEPATH, "vzsourcefilepath", 14, TString) \
    ATTR(BUFFER, BUFFERINDEX, "bufferindex", 5, std::int32_t)
// Index 5 is modeldata here, height in an imagebuffer and scripttype in a scriptbuffer.
#define VZ_OWN_MODELBUFFER(ATTR) \
    ATTR(MODELBUFFER, MODELDATA, "modeldata", 14, TString) \
    ATTR(MODELBUFFER, BOXMAX, "boxmax", 11, _VECTOR4) \
    ATTR(MODELBUFFER, BOXMIN, "boxmin", 11, _VECTOR4)
#define VZ_OWN_IMAGEBUFFER(ATTR) \
    ATTR(IMAGEBUFFER, HEIGHT, "height", 5, std::int32_t) \
    ATTR(IMAGEBUFFER, IMAGEDATA, "imagedata", 14, TString) \
    ATTR(IMAGEBUFFER, WIDTH, "width", 5, std::int32_t) \
    ATTR(IMAGEBUFFER, NUMCHANNELS, "numchannels", 6, std::uint8_t) \
    ATTR(IMAGEBUFFER, HASALPHA, "hasalpha", 2, bool)
// Indices 5 to 10, which makes 11 attributes, the longest list among the buffers.
#define VZ_OWN_SCRIPTBUFFER(ATTR) \
    ATTR(SCRIPTBUFFER, SCRIPTTYPE, "scripttype", 14, TString) \
    ATTR(SCRIPTBUFFER, SCRIPTDATA, "scriptdata", 14, TString) \
    ATTR(SCRIPTBUFFER, CUSTOMFUNCTIONS, "customfunctions", 137, UVariantData) \
    ATTR(SCRIPTBUFFER, CUSTOMEVENTS, "customevents", 137, UVariantData) \
    ATTR(SCRIPTBUFFER, SCRIPTNAME, "scriptname", 14, TString) \
    ATTR(SCRIPTBUFFER, SCRIPTVERSION, "scriptversion", 5, std::int32_t)
#define VZ_OWN_TEXTBUFFER(ATTR)
#define VZ_OWN_SOUNDBUFFER(ATTR)
// The codes 132, 133, 136 and 137 all use the field type UVariantData, so the C++ type cannot tell
// atkeytime from atkeyvalue in kind; only the code kept in attributeTypes does.
#define VZ_OWN_ANIMATIONTRACK(ATTR) \
    ATTR(ANIMATIONTRACK, ATKEYTIME, "atkeytime", 132, UVariantData) \
    ATTR(ANIMATIONTRACK, PROPERTY, "property", 14, TString) \
    ATTR(ANIMATIONTRACK, ATKEYVALUE, "atkeyvalue", 136, UVariantData) \
    ATTR(ANIMATIONTRACK, ATKEYCOUNT, "atkeycount", 5, std::int32_t) \
    ATTR(ANIMATIONTRACK, ATKEYC1, "atkeyc1", 136, UVariantData) \
    ATTR(ANIMATIONTRACK, ATKEYC2, "atkeyc2", 136, UVariantData)
// Numbered from 0, as there is no parent. Customfunction repeats the same four names at the same
// indices but is a type of its own, and neither is a kind of element.
#define VZ_OWN_CUSTOMEVENT(ATTR) \
    ATTR(CUSTOMEVENT, NAME, "name", 14, TString) \
    ATTR(CUSTOMEVENT, FORMALNAME, "formalname", 14, TString) \
    ATTR(CUSTOMEVENT, HELPSTRING, "helpstring", 14, TString) \
    ATTR(CUSTOMEVENT, CATEGORY, "category", 14, TString)
#define VZ_OWN_CUSTOMFUNCTION(ATTR) \
    ATTR(CUSTOMFUNCTION, NAME, "name", 14, TString) \
    ATTR(CUSTOMFUNCTION, FORMALNAME, "formalname", 14, TString) \
    ATTR(CUSTOMFUNCTION, HELPSTRING, "helpstring", 14, TString) \
    ATTR(CUSTOMFUNCTION, CATEGORY, "category", 14, TString)
// Indices 2 to 13. Events descend from element and not from asset, so their name is at index 5
// instead of 2, and ATTRIB_ASSET_NAME_ID would select targetidlist. Their time is a float, whereas
// that of a timecontext is a std::int32_t.
#define VZ_OWN_EVENT(ATTR) \
    ATTR(EVENT, TARGETIDLIST, "targetidlist", 137, UVariantData) \
    ATTR(EVENT, CLASS, "class", 14, TString) \
    ATTR(EVENT, ISBUBBLY, "isbubbly", 2, bool) \
    ATTR(EVENT, NAME, "name", 14, TString) \
    ATTR(EVENT, AUTODELETE, "autodelete", 2, bool) \
    ATTR(EVENT, ACTIVEELEMENTID, "activeelementid", 10, void*) \
    ATTR(EVENT, BUBBLETYPE, "bubbletype", 3, std::int8_t) \
    ATTR(EVENT, TIME, "time", 9, float) \
    ATTR(EVENT, TARGETID, "targetid", 10, void*) \
    ATTR(EVENT, PARAM1, "param1", 1, SVariantBase) \
    ATTR(EVENT, PARAM2, "param2", 1, SVariantBase) \
    ATTR(EVENT, GLOBAL, "global", 2, bool)
// Index 14, the first one free after event; tracksarray and resultslist take the same number in
// their own types.
#define VZ_OWN_EVENTREF(ATTR) \
    ATTR(EVENTREF, REFERENCEEVENTARRAY, "referenceeventarray", 137, UVariantData)
#define VZ_OWN_ANIMATEEVENT(ATTR) \
    ATTR(ANIMATEEVENT, TRACKSARRAY, "tracksarray", 137, UVariantData)
#define VZ_OWN_LOGIC(ATTR)
#define VZ_OWN_LOGICEVENT(ATTR) \
    ATTR(LOGICEVENT, RESULTSLIST, "resultslist", 137, UVariantData)
#define VZ_OWN_PERFORMANCE(ATTR) \
    ATTR(PERFORMANCE, FRAMECOUNT, "framecount", 5, std::int32_t)
// Indices 0 to 13. The two averages are floats with code 9, and the other twelve are std::int32_t
// with code 5.
#define VZ_OWN_MEMORY(ATTR) \
    ATTR(MEMORY, MEMDEALLOCSTHISFRAME, "memdeallocsthisframe", 5, std::int32_t) \
    ATTR(MEMORY, MEMBYTESDEALLOCATEDTHISFRAME, "membytesdeallocatedthisframe", 5, std::int32_t) \
    ATTR(MEMORY, MEMTOTALALLOCS, "memtotalallocs", 5, std::int32_t) \
    ATTR(MEMORY, MEMTOTALDEALLOCS, "memtotaldeallocs", 5, std::int32_t) \
    ATTR(MEMORY, MEMCURRENTUSAGE, "memcurrentusage", 5, std::int32_t) \
    ATTR(MEMORY, MEMBYTESALLOCATEDTHISFRAME, "membytesallocatedthisframe", 5, std::int32_t) \
    ATTR(MEMORY, MEMALLOCSTHISFRAME, "memallocsthisframe", 5, std::int32_t) \
    ATTR(MEMORY, MEMMAXBYTESALLOCEDPERFRAME, "memmaxbytesallocedperframe", 5, std::int32_t) \
    ATTR(MEMORY, MEMAVGDEALLOCSPERFRAME, "memavgdeallocsperframe", 9, float) \
    ATTR(MEMORY, MEMMAXALLOCSPERFRAME, "memmaxallocsperframe", 5, std::int32_t) \
    ATTR(MEMORY, MEMAVGALLOCSPERFRAME, "memavgallocsperframe", 9, float) \
    ATTR(MEMORY, MEMBYTESDEALLOCATED, "membytesdeallocated", 5, std::int32_t) \
    ATTR(MEMORY, MEMBYTESALLOCATED, "membytesallocated", 5, std::int32_t) \
    ATTR(MEMORY, MEMTRACKINGOVERHEAD, "memtrackingoverhead", 5, std::int32_t)

// Each chain puts the parent's list before the type's own, which is what keeps inherited indices
// equal. For a camera that is 2 + 5 + 2 + 12 + 12 = 33 entries. The parent used in a chain must be
// the one named in VZ_ELEMENT_TYPES: the index constants count from the table's parent, while
// fields and records follow the chain, so a difference would make the constants select wrong
// fields.
#define VZ_ALL_ELEMENT(ATTR) VZ_OWN_ELEMENT(ATTR)
#define VZ_ALL_ASSET(ATTR) VZ_ALL_ELEMENT(ATTR) VZ_OWN_ASSET(ATTR)
#define VZ_ALL_TRANSPARENT(ATTR) VZ_ALL_ASSET(ATTR) VZ_OWN_TRANSPARENT(ATTR)
#define VZ_ALL_NODE(ATTR) VZ_ALL_TRANSPARENT(ATTR) VZ_OWN_NODE(ATTR)
#define VZ_ALL_BEHAVIOR(ATTR) VZ_ALL_ASSET(ATTR) VZ_OWN_BEHAVIOR(ATTR)
#define VZ_ALL_CONTRACT(ATTR) VZ_ALL_BEHAVIOR(ATTR) VZ_OWN_CONTRACT(ATTR)
#define VZ_ALL_GROUP(ATTR) VZ_ALL_NODE(ATTR) VZ_OWN_GROUP(ATTR)
#define VZ_ALL_TIMECONTEXT(ATTR) VZ_ALL_GROUP(ATTR) VZ_OWN_TIMECONTEXT(ATTR)
#define VZ_ALL_SCENE(ATTR) VZ_ALL_TIMECONTEXT(ATTR) VZ_OWN_SCENE(ATTR)
#define VZ_ALL_COMPONENT(ATTR) VZ_ALL_TIMECONTEXT(ATTR) VZ_OWN_COMPONENT(ATTR)
#define VZ_ALL_MODEL(ATTR) VZ_ALL_NODE(ATTR) VZ_OWN_MODEL(ATTR)
#define VZ_ALL_CAMERA(ATTR) VZ_ALL_NODE(ATTR) VZ_OWN_CAMERA(ATTR)
#define VZ_ALL_LIGHT(ATTR) VZ_ALL_NODE(ATTR) VZ_OWN_LIGHT(ATTR)
#define VZ_ALL_LAYER(ATTR) VZ_ALL_NODE(ATTR) VZ_OWN_LAYER(ATTR)
#define VZ_ALL_MATERIAL(ATTR) VZ_ALL_TRANSPARENT(ATTR) VZ_OWN_MATERIAL(ATTR)
#define VZ_ALL_IMAGEBASE(ATTR) VZ_ALL_ASSET(ATTR) VZ_OWN_IMAGEBASE(ATTR)
#define VZ_ALL_IMAGE(ATTR) VZ_ALL_IMAGEBASE(ATTR) VZ_OWN_IMAGE(ATTR)
#define VZ_ALL_SOUNDBASE(ATTR) VZ_ALL_ASSET(ATTR) VZ_OWN_SOUNDBASE(ATTR)
#define VZ_ALL_MUSIC(ATTR) VZ_ALL_SOUNDBASE(ATTR) VZ_OWN_MUSIC(ATTR)
#define VZ_ALL_SOUND(ATTR) VZ_ALL_SOUNDBASE(ATTR) VZ_OWN_SOUND(ATTR)
#define VZ_ALL_VIDEO(ATTR) VZ_ALL_IMAGEBASE(ATTR) VZ_OWN_VIDEO(ATTR)
#define VZ_ALL_TEXT(ATTR) VZ_ALL_NODE(ATTR) VZ_OWN_TEXT(ATTR)
#define VZ_ALL_BUFFER(ATTR) VZ_ALL_ELEMENT(ATTR) VZ_OWN_BUFFER(ATTR)
#define VZ_ALL_MODELBUFFER(ATTR) VZ_ALL_BUFFER(ATTR) VZ_OWN_MODELBUFFER(ATTR)
#define VZ_ALL_IMAGEBUFFER(ATTR) VZ_ALL_BUFFER(ATTR) VZ_OWN_IMAGEBUFFER(ATTR)
#define VZ_ALL_SCRIPTBUFFER(ATTR) VZ_ALL_BUFFER(ATTR) VZ_OWN_SCRIPTBUFFER(ATTR)
#define VZ_ALL_TEXTBUFFER(ATTR) VZ_ALL_BUFFER(ATTR) VZ_OWN_TEXTBUFFER(ATTR)
#define VZ_ALL_SOUNDBUFFER(ATTR) VZ_ALL_BUFFER(ATTR) VZ_OWN_SOUNDBUFFER(ATTR)
#define VZ_ALL_ANIMATIONTRACK(ATTR) VZ_ALL_ELEMENT(ATTR) VZ_OWN_ANIMATIONTRACK(ATTR)
// A type whose parent is NONE has no chain to continue, so its own list is the whole list.
#define VZ_ALL_CUSTOMEVENT(ATTR) VZ_OWN_CUSTOMEVENT(ATTR)
#define VZ_ALL_CUSTOMFUNCTION(ATTR) VZ_OWN_CUSTOMFUNCTION(ATTR)
#define VZ_ALL_EVENT(ATTR) VZ_ALL_ELEMENT(ATTR) VZ_OWN_EVENT(ATTR)
#define VZ_ALL_EVENTREF(ATTR) VZ_ALL_EVENT(ATTR) VZ_OWN_EVENTREF(ATTR)
#define VZ_ALL_ANIMATEEVENT(ATTR) VZ_ALL_EVENT(ATTR) VZ_OWN_ANIMATEEVENT(ATTR)
#define VZ_ALL_LOGIC(ATTR) VZ_ALL_ASSET(ATTR) VZ_OWN_LOGIC(ATTR)
#define VZ_ALL_LOGICEVENT(ATTR) VZ_ALL_EVENT(ATTR) VZ_OWN_LOGICEVENT(ATTR)
#define VZ_ALL_PERFORMANCE(ATTR) VZ_OWN_PERFORMANCE(ATTR)
#define VZ_ALL_MEMORY(ATTR) VZ_OWN_MEMORY(ATTR)
// clang-format on

namespace Vuzor
{

// Sizes the five arrays in each record. Raising it enlarges all 38 records, and above 256 the
// std::uint8_t indices would no longer be wide enough.
constexpr std::uint32_t MAX_ATTRIBUTES = 64;

// The type record.
struct STypeInfo2
{
    // Points at the string literal from the table, which lives as long as the program, so nobody
    // frees it.
    const char* name;
    // The key under which the registry files the record.
    std::uint32_t typeHash;
    std::uint64_t typeID;
    // The type's own bit together with the bits of all its ancestors.
    std::uint64_t kindMask;
    std::uint32_t attributeCount;
    // Types, names and offsets are read by declared index, while attributeHashes and
    // attributeHashIndices are read by sorted place. Mixing the two orders gives another
    // attribute's data.
    std::uint32_t attributeTypes[MAX_ATTRIBUTES];
    const char* attributeNames[MAX_ATTRIBUTES];
    std::uint32_t attributeHashes[MAX_ATTRIBUTES]; // ascending
    // Leads from a sorted place back to the declared index of the name with that hash.
    std::uint8_t attributeHashIndices[MAX_ATTRIBUTES];
    // Bytes from the start of the type's SAttributeMap structure to the field.
    std::uint32_t attributeOffsets[MAX_ATTRIBUTES]; // written at registration

    // The declared index a name hash resolves to, or -1. A key below
    // 0x80000000 is an index already and is returned unchanged. The hashes
    // are sorted and distinct, so a binary search finds what a scan would.
    std::int32_t FindAttribute(std::uint32_t key) const
    {
        // One parameter can carry an index or a hash because hashes are expected to have the top
        // bit set. A hash without it would be taken for an index.
        if (key < CHash::TOP_BIT)
        {
            return static_cast<std::int32_t>(key);
        }
        // A branch-free lower bound: the steps depend on the count only.
        std::uint32_t count = attributeCount < MAX_ATTRIBUTES ? attributeCount : MAX_ATTRIBUTES;
        // The search below ends by reading one entry, so a record without attributes has to leave
        // first.
        if (count == 0)
        {
            return -1;
        }
        std::uint32_t at = 0;
        // Throughout, a match, if there is one, lies among the count entries that start at at.
        // With 39 attributes count runs 39, 20, 10, 5, 3, 2, 1, which is six steps for any key;
        // with a single attribute the loop does not run.
        while (count > 1)
        {
            const std::uint32_t half = count / 2;
            // When the last hash of the lower half is below the key, that whole half is too small
            // and is skipped. Otherwise at stays, and what remains still covers the lower half,
            // since count - half is never less than half.
            at = attributeHashes[at + half - 1] < key ? at + half : at;
            count -= half;
        }
        // The loop narrows down to one entry whether or not the key occurs, so only this
        // comparison tells a hit from a miss.
        if (attributeHashes[at] == key)
        {
            return attributeHashIndices[at];
        }
        return -1;
    }
    // True for the type itself and for each ancestor. A camera's mask has bits 11, 3, 2, 1 and 0,
    // or 0x80F: testing TYPEID_ASSET (0x2) gives true, testing TYPEID_LIGHT (0x1000) gives false.
    // An argument with several bits asks whether at least one of them applies.
    bool IsKindOf(std::uint64_t kindTypeID) const { return (kindMask & kindTypeID) != 0; }
};

// Type indices, names, hashes, ids and kind masks.
enum ETypeIndex : int
{
// Numbers the types from 0 in table order, so TYPE_COUNT, which follows the last one, is 38.
// Moving a row changes the type's index and its id bit.
#define VZ_TYPE_INDEX(C, U, N, P) TYPEINDEX_##U,
    VZ_ELEMENT_TYPES(VZ_TYPE_INDEX)
#undef VZ_TYPE_INDEX
        TYPE_COUNT
};

// These two let types without a parent use the same formulas as the others: pasting NONE into
// KINDMASK_ and ATTRIB_COUNT_ yields these names, and both add nothing.
constexpr std::uint64_t KINDMASK_NONE = 0;
constexpr int ATTRIB_COUNT_NONE = 0;

// The mask refers to the parent's, so a parent must stand before its children in the table or this
// does not compile. For scene (bit 8) the ancestors are timecontext (7), group (6), node (3),
// transparent (2), asset (1) and element (0), which gives 0x1CF. With one bit per type, 64 types
// are the most a std::uint64_t can tell apart.
#define VZ_TYPE_CONSTANTS(C, U, N, P)                                                                        \
    constexpr const char* TYPENAME_##U = N;                                                                  \
    constexpr std::uint32_t TYPE_##U = CHash::Hash(N);                                                       \
    constexpr std::uint64_t TYPEID_##U = std::uint64_t{1} << TYPEINDEX_##U;                                  \
    constexpr std::uint64_t KINDMASK_##U = TYPEID_##U | KINDMASK_##P;
VZ_ELEMENT_TYPES(VZ_TYPE_CONSTANTS)
#undef VZ_TYPE_CONSTANTS

// Attribute indices: ATTRIB_<TYPE>_<NAME>_ID for each attribute under the
// type that declares it, and ATTRIB_COUNT_<TYPE>.
#define VZ_ATTRIB_INDEX(T, A, N, CODE, F) ATTRIB_##T##_##A##_ID,
#define VZ_ATTRIB_ENUM(C, U, N, P)                                                                           \
    enum : int                                                                                               \
    {                                                                                                        \
        ATTRIB_BEFORE_##U = ATTRIB_COUNT_##P - 1,                                                            \
        VZ_OWN_##U(VZ_ATTRIB_INDEX) ATTRIB_COUNT_##U                                                         \
    };
VZ_ELEMENT_TYPES(VZ_ATTRIB_ENUM)
#undef VZ_ATTRIB_ENUM
#undef VZ_ATTRIB_INDEX

// The storage structures: one field per declared attribute.
#define VZ_STORAGE_FIELD(T, A, N, CODE, F) F m_##A;
#define VZ_STORAGE(C, U, N, P)                                                                               \
    struct SAttributeMap##C                                                                                  \
    {                                                                                                        \
        VZ_ALL_##U(VZ_STORAGE_FIELD)                                                                         \
    };
VZ_ELEMENT_TYPES(VZ_STORAGE)
#undef VZ_STORAGE
#undef VZ_STORAGE_FIELD

// The type records.
#define VZ_RECORD(C, U, N, P) extern STypeInfo2 s_##C##TypeInfo;
VZ_ELEMENT_TYPES(VZ_RECORD)
#undef VZ_RECORD

// The record of type index i (registration order).
STypeInfo2* GetTypeInfoByIndex(int index);

// A hash table from type hash to record. It allocates and frees its bucket vectors but only
// borrows the records, which must outlive it.
class CAttributeTypeManager
{
public:
    // Registering the 38 types once fills at most 38 buckets, so at least 269 pointers stay null
    // and cost no vector.
    static constexpr std::uint32_t BUCKETS = 307;
    using TTypeInfoVector = std::vector<const STypeInfo2*, CAllocator<const STypeInfo2*>>;

    // Sets each bucket to null, which RegisterType and FindType read as nothing filed there yet.
    CAttributeTypeManager();
    ~CAttributeTypeManager();
    // A copy would hold the same bucket pointers, and both destructors would free them.
    CAttributeTypeManager(const CAttributeTypeManager&) = delete;
    CAttributeTypeManager& operator=(const CAttributeTypeManager&) = delete;

    // False when the pool could not hold the record's bucket; the record is
    // then not registered.
    bool RegisterType(const STypeInfo2* record);
    // Null when no record with that hash was registered. The key is one of the TYPE_ constants or
    // a result of ConvertNameToTypeHash.
    const STypeInfo2* FindType(std::uint32_t typeHash) const;
    // Uses the same hash function as the records and the TYPE_ constants, so a name read at run
    // time can be passed on to FindType.
    static std::uint32_t ConvertNameToTypeHash(const char* name) { return CHash::Hash(name); }

private:
    // Indexed by type hash modulo BUCKETS; a vector is made when the first record falls into its
    // bucket.
    TTypeInfoVector* typeBuckets[BUCKETS];
};

// One register function per type: records the field offsets of the type's
// storage structure in its record, then registers the record.
#define VZ_REGISTER_DECL(C, U, N, P) void Register##C(CAttributeTypeManager& registry);
// Each function stands alone, so a registry can also be given only some of the types.
VZ_ELEMENT_TYPES(VZ_REGISTER_DECL)
#undef VZ_REGISTER_DECL

// Registers all 38 types in their order.
void VZRegisterElementTypes(CAttributeTypeManager& registry);

} // namespace Vuzor
