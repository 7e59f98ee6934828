#include "game/DamageSystem/aDamageSystem_DamageResistances.h"

void aDamageResistances::setResistanceRatio(const aDamageMask& mask, float ratio)
{
    for (kMask bit = 1; bit != 0; bit <<= 1)
    {
        if (mask.toMask() & bit)
            m_ratios.replace(bit, ratio);
    }
}

float aDamageResistances::getResistanceRatio(const aDamageMask& mask) const
{
    float ratio = 0.0f;
    for (const auto& entry : m_ratios)
    {
        if ((mask.toMask() & entry.key()) != 0 && entry.data() > ratio)
            ratio = entry.data();
    }
    return ratio;
}
