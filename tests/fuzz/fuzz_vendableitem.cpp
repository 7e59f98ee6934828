// Fuzz target: a vending machine's item text read from arbitrary bytes (cut
// at the first zero, as a data file's token would be). A text is either
// refused with the format message naming it, or gives a non-empty name of
// word characters and at most one finite number.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/VendingMachineSystem/aVendingMachineSystem_VendableItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kString input(text.c_str());
    kString name;
    ktArray<float> numbers;
    kString error;
    if (!aVendableItem::parse(input, name, numbers, error))
    {
        if (std::string(error.c_str()).rfind("Failed to parse vendable item '", 0) != 0 || numbers.getCount())
            std::abort();
        return 0;
    }
    if (!error.isEmpty() || name.isEmpty() || numbers.getCount() > 1)
        std::abort();
    for (const char* c = name.c_str(); *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            std::abort();
    if (numbers.getCount() == 1)
    {
        // Truncated toward zero: never a whole unit away while in range.
        const float number = numbers[0];
        if (std::isnan(number))
            std::abort();
        const float whole = static_cast<float>(aVendableItem::truncated(number));
        if (std::fabs(number) < 2.0e9f && std::fabs(number - whole) >= 1.0f)
            std::abort();
    }
    return 0;
}
