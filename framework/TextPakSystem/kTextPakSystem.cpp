/*
 * Builds the path of each pak, keeps the pak in a list, and deletes it on release or when the
 * system ends.
 */
#include "framework/TextPakSystem/kTextPakSystem.h"

const char* const kTextPakSystem::PAK_FILE_NAME_END = "_PAK.PAK";

kTextPakSystem::~kTextPakSystem()
{
    for (kTextPak* pak : m_textPaks)
        delete pak;
    m_textPaks.clear();
}

kiTextPak* kTextPakSystem::createTextPak(const kString& directory, const kString& name, const kString& extension)
{
    kTextPakSystem* system = get();
    if (!system)
        return nullptr;
    // The name is not part of the file name: extension "abc" gives "abc_PAK.PAK" whatever the
    // name.
    kString fileName(extension);
    fileName += PAK_FILE_NAME_END;
    const kTokenPath path = kTokenPath(directory) + kTokenPath(fileName);
    kTextPak* pak = new (system->getHeap()) kTextPakConsole(path, name, extension);
    if (!pak)
        return nullptr;
    if (!system->m_textPaks.add(pak))
    {
        delete pak;
        return nullptr;
    }
    return pak;
}

void kTextPakSystem::releaseTextPak(kiTextPak& pak)
{
    kTextPakSystem* system = get();
    kTextPak* held = static_cast<kTextPak*>(&pak);
    // Unlisted before the delete, or the destructor would delete it again.
    if (system)
        system->m_textPaks.del(held);
    delete held;
}
