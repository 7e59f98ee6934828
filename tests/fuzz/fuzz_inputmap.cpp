// Fuzz target: controller mappings from arbitrary text. An input that begins
// with '<' is read as a whole mapping file (parsed from memory, every
// Controller loaded, a mapping chosen for a Remote with a Nunchuk); anything
// else is one input expression, built for every device and, when it builds,
// rooted as a named action and ticked for a few frames on a stand-in pad.
// Nothing may read out of bounds, leak or hang, and whatever builds answers
// consistently: a blocked action reports nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/ControllerSystem/aControllerSystem_ControllerMapping.h"
#include "tests/support/kTestSupport_StandInPad.h"

namespace
{
// Buttons flip with the frame number, axes and orientation read the frame,
// every motion is recognised on odd frames.
class tFuzzPad : public kTestStandInPad
{
public:
    int frame = 0;

    bool isKeyPressed(kKeyCode key) const override { return flip(key) && frame % 2 == 1; }
    bool isKeyDown(kKeyCode key) const override { return flip(key); }
    bool isKeyReleased(kKeyCode key) const override { return !flip(key) && frame % 2 == 0; }
    bool isButtonPressed(keDigitalButton b) const override { return flip(b) && frame % 2 == 1; }
    bool isButtonDown(keDigitalButton b) const override { return flip(b); }
    bool isButtonReleased(keDigitalButton b) const override { return !flip(b) && frame % 2 == 0; }
    float getAnalogButtonValue(keDigitalButton b) const override { return flip(b) ? 1.0f : 0.0f; }
    float getAnalogAxisValue(keAnalogAxis axis) const override
    {
        return static_cast<float>(frame - axis) / 4.0f;
    }
    using kTestStandInPad::getAnalogButtonValue;
    using kTestStandInPad::isButtonDown;
    using kTestStandInPad::isButtonPressed;
    using kTestStandInPad::isButtonReleased;
    void getMotions(keAccelerometer, ktArray<keInputMotion>& motions) const override
    {
        if (frame % 2 == 1)
            for (int m = 0; m < K_NUM_INPUT_MOTIONS; ++m)
                motions.add(static_cast<keInputMotion>(m));
    }
    bool getDeviceOrientation(keAccelerometer, kVectorF3& orientation) const override
    {
        orientation = kVectorF3(0.5f, static_cast<float>(frame), -1.0f);
        return frame % 3 != 0;
    }

private:
    bool flip(int input) const { return ((input + frame) & 1) != 0; }
};

void play(aResettableInputAction& action)
{
    tFuzzPad pad;
    for (pad.frame = 0; pad.frame < 6; ++pad.frame)
    {
        action.tick(pad);
        if (action.isBlocked() && (action.isInputActive() || action.isInputTriggered() ||
                                   action.isInputReleased() || action.getInputValue() != 0.0f))
            std::abort();
        if (pad.frame == 3)
            action.reset();
    }
    action.initialiseToDefaultState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    aControllerMapping mapping(0);
    if (size > 0 && text[0] == '<')
    {
        kXmlDocument document;
        if (!document.LoadMemory(static_cast<unsigned long>(size), text) || document.Error())
            return 0;
        mapping.loadControllerMappings(document);
        mapping.selectControllerMapping();
        for (aControllerMapping::kControllerMap* map : mapping.getMappings())
            map->forEachAction([](aResettableInputAction& action) { play(action); });
        return 0;
    }
    kString expression;
    expression.set(text, static_cast<std::int32_t>(size));
    for (long devices : {0x3FL, 0x30L, 0L})
    {
        ktAutoPtr<aInputAction> tree;
        if (!mapping.createInputAction(tree, expression, devices, kString("fuzz")))
        {
            if (tree)
                std::abort(); // a failure keeps nothing
            continue;
        }
        if (!tree)
            std::abort();
        aResettableInputAction root(tree);
        play(root);
    }
    return 0;
}
