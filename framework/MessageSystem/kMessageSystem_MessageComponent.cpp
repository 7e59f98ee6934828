#include "framework/MessageSystem/kMessageSystem_MessageComponent.h"

bool kMessageComponent::registerMessageFunc(const kToken& message, const ktMessageFunc& function)
{
    if (function.isEmpty() || m_functions.exists(message))
        return false;
    auto* entry = m_functions.insert(message, function);
    if (!entry)
        return false;
    // The copy could not be made on its heap: an empty entry would claim the
    // name without ever running.
    if (entry->data().isEmpty())
    {
        m_functions.remove(entry);
        return false;
    }
    return true;
}

bool kMessageComponent::processMessage(const kToken& message, const kMessageVariantArray& args)
{
    const auto* entry = m_functions.find(message);
    if (entry == m_functions.end())
        return false;
    // A handler that registers further messages may move the table's
    // entries; the function object itself lives on its heap and stays put
    // for the duration of the call.
    const ktMessageFunc& function = entry->data();
    if (function.verifySignature(args))
        function.call(args);
    return true;
}
