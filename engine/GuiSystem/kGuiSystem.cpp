#include "engine/GuiSystem/kGuiSystem.h"

kGuiSystem::~kGuiSystem()
{
    for (kGuiText* t : m_texts)
        delete t;
    m_texts.clear();
}

bool kGuiSystem::initialise(const kTokenPath& fontNif, const kTokenPath& fontXml)
{
    if (fontNif.isEmpty() || fontXml.isEmpty())
        return false;
    m_fontNif = fontNif;
    m_fontXml = fontXml;
    return true;
}

void kGuiSystem::tick(float) {}

kGuiText* kGuiSystem::createText()
{
    kGuiText* text = new (getHeap()) kGuiText();
    if (text && !m_texts.add(text))
    {
        delete text;
        return nullptr;
    }
    return text;
}

void kGuiSystem::destroyText(kGuiText* text)
{
    if (!text)
        return;
    m_texts.del(text);
    delete text;
}
