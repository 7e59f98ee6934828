/*
 * Keeps a tree of counters in which a change travels upwards. increment changes one node and hands
 * the same delta to its parent, whose onComponentValueChange adds it and hands it on, so a total
 * can be read without summing the tree. Components are keyed by ids from the shared token manager
 * and are owned by the node that made them.
 */
#include "game/PlayStatistics/aPlayStatistics_PlayStatistic.h"

#include "game/PlayStatistics/aPlayStatistics_StatsTokenManager.h"

// The token manager is held by reference, so it must outlive the statistic.
aPlayStatistic::aPlayStatistic(const kToken& name, aStatsTokenManager& tokens)
    : m_id(tokens.getId(name)), m_tokens(tokens)
{
}

aPlayStatistic::~aPlayStatistic()
{
    for (auto& component : m_components)
        delete component.data();
}

void aPlayStatistic::increment(float delta)
{
    m_value += delta;
    if (m_parent)
        m_parent->onComponentValueChange(delta);
}

void aPlayStatistic::zero()
{
    for (auto& component : m_components)
        component.data()->zero();
    m_value = 0.0f;
}

aPlayStatistic* aPlayStatistic::getComponent(const kToken& name, bool create)
{
    return getComponentById(m_tokens.getId(name), name, create);
}

aPlayStatistic* aPlayStatistic::getComponentById(std::int32_t id, const kToken& name, bool create)
{
    if (auto* found = m_components.find(id); found != m_components.end())
        return found->data();
    if (!create)
        return nullptr;
    auto* component = new aPlayStatistic(name, m_tokens);
    if (m_components.insert(id, component) == nullptr)
    {
        delete component;
        return nullptr;
    }
    // Linked only once the map holds it; without a parent its increments would stop at itself.
    component->setParent(*this);
    return component;
}

void aPlayStatistic::addFrom(const aPlayStatistic& other)
{
    // Each component's share reaches this value through the component; what
    // is left is other's own increments.
    float throughComponents = 0.0f;
    for (const auto& component : other.m_components)
    {
        // With other at 10 and its one component at 7, the component's addFrom sends 7 up into
        // this value and the last line adds the remaining 3. If a component cannot be made, its
        // share is added here directly, so the total still comes out right.
        const float share = component.data()->getValue();
        throughComponents += share;
        if (aPlayStatistic* mine =
                getComponentById(component.key(), m_tokens.getToken(component.key()), true))
            mine->addFrom(*component.data());
        else
            increment(share);
    }
    increment(other.m_value - throughComponents);
}

float aPlayStatistic::getComponentValue(const kToken& name) const
{
    const std::int32_t id = m_tokens.getId(name);
    if (const auto* found = m_components.find(id); found != m_components.end())
        return found->data()->getValue();
    if (const auto* sub = m_subComponentValues.find(id); sub != m_subComponentValues.end())
        return sub->data();
    return 0.0f;
}

void aPlayStatistic::onComponentValueChange(float delta)
{
    if (m_parent)
        m_parent->onSubComponentValueChange(m_id, delta);
    m_value += delta;
    if (m_parent)
        m_parent->onComponentValueChange(delta);
}

void aPlayStatistic::onSubComponentValueChange(std::int32_t id, float delta)
{
    m_subComponentValues.get(id) += delta;
    if (m_parent)
        m_parent->onSubComponentValueChange(id, delta);
}
