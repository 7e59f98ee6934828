#pragma once
// kTextPakSystem: creates and destroys the text paks of the systems that own
// one (data definitions, state engine, attacks, bodies, world-UI data).
#include "engine/Foundation/kFoundation_System.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

class kTextPakSystem : public ktBaseSingletonSystem<kTextPakSystem>
{
public:
    static const char* const PAK_FILE_NAME_END; // "_PAK.PAK"

    kTextPakSystem() = default;
    ~kTextPakSystem() override;

    // A new, not loaded pak for directory + extension + "_PAK.PAK", on the
    // system's heap; null when the system does not exist or is out of memory.
    static kiTextPak* createTextPak(const kString& directory, const kString& name, const kString& extension);
    // Removes the pak from the system's list and deletes it.
    static void releaseTextPak(kiTextPak& pak);

    const ktArray<kTextPak*>& getTextPaks() const { return m_textPaks; }

private:
    ktArray<kTextPak*> m_textPaks;
};
