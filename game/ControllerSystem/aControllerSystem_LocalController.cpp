/*
 * Passes rumble to the pad on the controller's port and has the mapping choose after each load if
 * a pad is there.
 */
#include "game/ControllerSystem/aControllerSystem_LocalController.h"

#include <cstring>

#include "engine/InputSystem/kInputSystem.h"

namespace
{
// Looked up on each call, so no pad pointer is kept; a missing input system gives null, which
// callers treat as no pad.
kInputController* padAt(long port)
{
    kInputSystem* input = kInputSystem::get();
    return input ? input->getController(port) : nullptr;
}
} // namespace

std::ptrdiff_t aiController::getThunk(const char* interfaceName) const
{
    // Zero means success here, so callers must compare with -1.
    return interfaceName && std::strcmp(interfaceName, "aiController") == 0 ? 0 : -1;
}

TESSAN_DEFINE_ROOT_TYPEINFO(aLocalController)

bool aLocalController::loadControllerMappings(const kString& path, kString* report)
{
    const bool loaded = m_mapping.loadControllerMappings(path, report);
    // Does not depend on loaded: a failed load is still followed by a choice.
    if (padAt(m_port))
        m_mapping.selectControllerMapping();
    return loaded;
}

void aLocalController::loadControllerMappings(const kXmlDocument* document, kString* report)
{
    if (document)
        m_mapping.loadControllerMappings(*document, report);
    if (padAt(m_port))
        m_mapping.selectControllerMapping();
}

void aLocalController::rumble(float duration, float strength)
{
    if (kInputController* pad = padAt(m_port))
        pad->rumble(duration, strength);
}

void aLocalController::enableRumble()
{
    if (kInputController* pad = padAt(m_port))
        pad->enableRumble();
}

void aLocalController::disableRumble()
{
    if (kInputController* pad = padAt(m_port))
        pad->disableRumble();
}
