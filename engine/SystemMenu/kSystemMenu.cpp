/*
 * Owns one platform menu, made in the constructor and deleted in the destructor, and passes calls
 * on to it; when that pointer is null, calls with a result answer false and the others do nothing.
 */
#include "engine/SystemMenu/kSystemMenu.h"

#include "engine/SystemMenu/kSystemMenuWii.h"

kSystemMenu::kSystemMenu()
{
    m_platform = new (getHeap()) kSystemMenuWii();
}

kSystemMenu::~kSystemMenu()
{
    delete m_platform;
    m_platform = nullptr;
}

bool kSystemMenu::initialise(kSystemMenuHost* host)
{
    return m_platform && m_platform->initialise(host);
}

bool kSystemMenu::tick()
{
    return m_platform && m_platform->tick();
}

void kSystemMenu::render()
{
    if (m_platform)
        m_platform->render();
}

bool kSystemMenu::isInSystemMenu()
{
    return m_platform && m_platform->isInSystemMenu();
}

void kSystemMenu::enableDisabledIcon(bool enabled)
{
    if (m_platform)
        m_platform->enableDisabledIcon(enabled);
}
