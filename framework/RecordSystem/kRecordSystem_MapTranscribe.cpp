/*
 * Rewrites string values of a map in place as tokens and leaves other types alone, so a second
 * pass skips what the first converted. A value that cannot be converted does not stop the loop; it
 * only turns the result false.
 */
#include "framework/RecordSystem/kRecordSystem_MapTranscribe.h"

namespace kRecordSystemImp
{
bool convertStringsToTokens(tValueMap& map)
{
    bool complete = true;
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        kDDFVariant& value = it->data();
        if (value.getType() == kDDFVariant::tagOf<kString>())
        {
            kDDFVariant converted(kToken(value.get<kString>()));
            if (converted.isEmpty())
                complete = false;
            else
                value = converted;
        }
        else if (value.getType() == kDDFVariant::tagOf<ktArray<kString>>())
        {
            const ktArray<kString>& texts = value.get<ktArray<kString>>();
            ktArray<kToken> tokens;
            // A failed reserve or add ends the copying, so a partly built list never replaces the
            // original.
            bool built = tokens.reserve(texts.getCount());
            for (std::int32_t i = 0; built && i < texts.getCount(); ++i)
                built = tokens.add(kToken(texts[i]));
            kDDFVariant converted;
            if (built)
                converted = kDDFVariant(tokens);
            // texts refers into value, so value may be overwritten only now that the tokens are
            // built.
            if (converted.isEmpty())
                complete = false;
            else
                value = converted;
        }
    }
    return complete;
}
} // namespace kRecordSystemImp
