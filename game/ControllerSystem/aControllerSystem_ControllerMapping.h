#pragma once
// aControllerMapping: turns the controller of one port into named input
// actions. It reads every mapping (a "Controller" of the mapping file) that
// the platform can serve: the devices it needs, a priority and one input
// expression per action. When the devices at the port change it chooses the
// mapping of smallest priority among those whose devices are all attached;
// each frame it ticks the chosen mapping's actions against the port's
// controller, and it answers queries by action name.
//
// The file: <Base><Mappings><Controller name=".." priority="N"
// devices="WiiRemote WiiNunchuk"> with one child element per action,
// <Action name="JUMP" input="WiiRemote_A"/> (the tag is free). An input
// expression is term { (AND|OR|ADD) term }, a term [number "*"] name
// [(LE|LT|EQ|GE|GT) number], joined strictly left to right.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/InputSystem/kInputSystem_Enums.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_AutoPtr.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/ControllerSystem/aControllerSystem_InputAction.h"

class aControllerMapping : public kPooledObject
{
public:
    enum keCompare : int
    {
        K_COMPARE_NONE = 0,
        K_COMPARE_LESS = 1,
        K_COMPARE_LESS_EQUAL = 2,
        K_COMPARE_EQUAL = 3,
        K_COMPARE_GREATER = 4,
        K_COMPARE_GREATER_EQUAL = 5,
    };

    // One loaded mapping; owns its actions.
    struct kControllerMap : public kPooledObject
    {
        using tActions = ktHashMap<kToken, aResettableInputAction*, 1, 31, 32>;

        kControllerMap(std::int32_t priority, std::uint32_t devices)
            : m_priority(priority), m_devices(devices)
        {
        }
        ~kControllerMap();
        kControllerMap(const kControllerMap&) = delete;
        kControllerMap& operator=(const kControllerMap&) = delete;

        // Calls fn(aResettableInputAction&) on every action in the order the
        // file defined them.
        template <class F> void forEachAction(F fn)
        {
            // The map iterates newest first; its oldest item precedes end().
            for (tActions::iterator it = m_actions.end(); --it != m_actions.end();)
                fn(*it->data());
        }

        std::int32_t m_priority;
        std::uint32_t m_devices;
        tActions m_actions;
    };

    explicit aControllerMapping(long port) : m_port(port) {}
    virtual ~aControllerMapping();
    aControllerMapping(const aControllerMapping&) = delete;
    aControllerMapping& operator=(const aControllerMapping&) = delete;

    // Loads the file's mappings; false (nothing added) when the document
    // cannot be loaded. When report is given it receives, one per line and
    // each led by the file and line, why the file did not load or what was
    // left out of it (Controllers without a priority, actions whose input
    // does not build, names defined again); Controllers for devices the
    // platform does not serve are left out silently.
    bool loadControllerMappings(const kString& path, kString* report = nullptr);
    // The same from a parsed document (its first "Base" child).
    void loadControllerMappings(const kXmlDocument& document, kString* report = nullptr);
    // Reads and parses the file once for whoever loads from the document;
    // null (why, in report when given) when it cannot be. The caller
    // deletes the document.
    static kXmlDocument* readMappingFile(const kString& path, kString* report, kABCHeap& heap);
    // Chooses the mapping for the devices attached now.
    void selectControllerMapping();
    // True when a mapping is chosen; else false with the devices the
    // preferred mapping lacks in missing.
    bool hasValidControllerMapping(unsigned long& missing) const;
    // Ticks the chosen mapping's actions with the port's controller (nothing
    // without a chosen mapping or a controller). The time is not used.
    void tick(float seconds);

    bool isInputTriggered(kToken action) const;
    bool isInputActive(kToken action) const;
    bool isInputReleased(kToken action) const;
    float getInputValue(kToken action) const;
    // The chosen mapping's action of that name, or null.
    aResettableInputAction* getInputAction(const kToken& action) const;
    // Blocks every action of the chosen mapping that is held now until it is
    // pressed again.
    void reset();

    // The device flags of a Controller's "devices" attribute.
    static unsigned long getInputDevicesFlags(const kXmlElement* controller);
    // Reads one Controller's actions into map; always true.
    bool initialiseControllerMapping(const kXmlElement* controller, ktAutoPtr<kControllerMap>& map);
    // Parses one input expression for a mapping that declares devices;
    // false (out unchanged, nothing kept) when it does not parse or names an
    // input of another device.
    bool createInputAction(ktAutoPtr<aInputAction>& out, const kString& input, long devices,
                           const kString& mappingName);
    // Builds the term of one input name: the leaf with the scale and
    // comparison asked for. False for a name that builds no leaf (out
    // unchanged) and for an input of a device the mapping does not declare.
    bool createInputAction(ktAutoPtr<aInputAction>& out, long devices, const kString& mappingName,
                           const kToken& name, float scale, float bias, keCompare compare, float threshold);

    aInputAction* createKey(kKeyCode key, float scale, float bias, keCompare compare, float threshold);
    aInputAction* createDigitalButton(keDigitalButton button, float scale, float bias, keCompare compare,
                                      float threshold);
    aInputAction* createAnalogTrigger(keAnalogButton button, float scale, float bias, keCompare compare,
                                      float threshold);
    aInputAction* createAnalogAxis(keAnalogAxis axis, float scale, float bias, keCompare compare,
                                   float threshold);
    aInputAction* createOrientationAxis(keAccelerometer accelerometer, long axis, float scale, float bias,
                                        keCompare compare, float threshold);
    // A motion is the leaf alone: scale and comparison are not used.
    aInputAction* createInputMotion(keAccelerometer accelerometer, keInputMotion motion, float scale,
                                    float bias, keCompare compare, float threshold);

    long getPort() const { return m_port; }
    const ktArray<kControllerMap*>& getMappings() const { return m_mappings; }
    const kControllerMap* getChosenMapping() const { return m_chosen; }

private:
    // The scale-and-bias node over a leaf when they change anything, then,
    // with a comparison, an always-active node (for inputs that must be
    // pressed) and the comparison. Null when a node cannot be allocated.
    aInputAction* wrap(aInputAction* leaf, bool pressed, float scale, float bias, keCompare compare,
                       float threshold);

    // A line of the load report about element, when a report is wanted.
    void note(const kXmlElement& element, const char* what, const char* name, const char* detail);

    long m_port;
    ktArray<kControllerMap*> m_mappings;
    kControllerMap* m_chosen = nullptr;
    unsigned long m_missing = 0;
    // While a document loads: where its problems go (null: nowhere) and its
    // name.
    kString* m_report = nullptr;
    const char* m_documentName = "";
};
