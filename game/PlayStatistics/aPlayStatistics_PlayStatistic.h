#pragma once
// aPlayStatistic: one counted quantity with named components (the kinds of
// kill, say). A component's change is added to every ancestor, so a value is
// always its own increments plus its components', and every ancestor can
// answer for any descendant by name.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

class aStatsTokenManager;

class aiPlayStatisticOwner
{
public:
    virtual void onComponentValueChange(float delta) = 0;
    virtual void onSubComponentValueChange(std::int32_t id, float delta) = 0;

protected:
    ~aiPlayStatisticOwner() = default;
};

class aPlayStatistic : public aiPlayStatisticOwner
{
public:
    aPlayStatistic(const kToken& name, aStatsTokenManager& tokens);
    virtual ~aPlayStatistic();
    aPlayStatistic(const aPlayStatistic&) = delete;
    aPlayStatistic& operator=(const aPlayStatistic&) = delete;

    float getValue() const { return m_value; }
    std::int32_t getId() const { return m_id; }
    void setValue(float value) { increment(value - m_value); }
    void increment(float delta);
    // Zeroes the components (recursively) and the value without telling the
    // parent; the recorded sub-component values stay.
    void zero();
    aPlayStatistic* getComponent(const kToken& name, bool create);
    // Adds other's figures to these, component by component (made when
    // missing), so that the kinds add up as well as the total.
    void addFrom(const aPlayStatistic& other);
    float getComponentValue(const kToken& name) const;
    void setParent(aiPlayStatisticOwner& parent) { m_parent = &parent; }

    void onComponentValueChange(float delta) override;
    void onSubComponentValueChange(std::int32_t id, float delta) override;

private:
    aPlayStatistic* getComponentById(std::int32_t id, const kToken& name, bool create);

    float m_value = 0.0f;
    std::int32_t m_id;
    aiPlayStatisticOwner* m_parent = nullptr;
    ktArrayMap<std::int32_t, aPlayStatistic*> m_components;
    ktArrayMap<std::int32_t, float> m_subComponentValues;
    aStatsTokenManager& m_tokens;
};
