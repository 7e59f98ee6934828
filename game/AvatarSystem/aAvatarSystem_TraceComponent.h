#pragma once
// aTraceComponent: an avatar's live traces, one aTraceComponentData per
// trace its type describes, behind one switch that gates them all.
// aTraceComponentData: one ribbon: a dynamic geometry of R rows (the
// history of the bone's transforms, oldest first) by C columns (the points
// of the trace's outline), placed at the owner and rebuilt every frame
// from the ring of the last R bone transforms. When it is no longer fed it
// shrinks a row per frame and hides once a single row is left.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aTraceComponentFoundation;
class kElement;
class kGeometryInstance;
class kWorld;
class kiGameLevel;

class aTraceComponentData
{
public:
    // Texture coordinates stay inside the texture's border texels.
    static constexpr float UV_MIN = 0.01f;
    static constexpr float UV_MAX = 0.99f;

    aTraceComponentData() = default;
    ~aTraceComponentData() { release(); }
    aTraceComponentData(const aTraceComponentData&) = delete;
    aTraceComponentData& operator=(const aTraceComponentData&) = delete;

    // Builds the ribbon of segments rows by outlinePoints columns in world
    // at start; true when its instance exists.
    bool initialise(kWorld& world, const kTransform& start, std::int32_t segments, std::int32_t outlinePoints,
                    float alpha, kColour emittance, const kTokenPath& texture, const kTokenPath& glowTexture,
                    float radius, std::int32_t sourceBlend, std::int32_t destinationBlend);
    // Gives the instance and the element back to the world.
    void release();

    void setTraceActive(bool on) { m_active = on; }
    bool getTraceActive() const { return m_active; }
    void setNodeActive(bool on) { m_nodeActive = on; }
    bool getNodeActive() const { return m_nodeActive; }

    // Pushes t into the history while the trace is active.
    void addTraceTransform(const kTransform& t);
    // One row fewer, not below none.
    void erodeTraceTransform();
    void updateTransform(const kTransform& owner);
    void updateGeometry(const ktArray<kVectorF3>& outline, const kTransform& ownerInverse);
    // The entry written age + 1 writes ago (age 0: the newest).
    const kTransform& historyTransformGet(std::int32_t age) const;

    std::int32_t getLength() const { return m_length; }
    std::int32_t getSegmentCount() const { return m_history.getCount(); }
    kElement* getElement() const { return m_element; }
    kGeometryInstance* getInstance() const { return m_instance; }

private:
    kElement* m_element = nullptr;
    kGeometryInstance* m_instance = nullptr;
    ktArray<kTransform> m_history;
    std::int32_t m_length = 0;
    std::int32_t m_writeIndex = 0;
    bool m_active = false;
    bool m_nodeActive = false;
};

class aTraceComponent : public kPooledObject
{
public:
    aTraceComponent() = default;
    virtual ~aTraceComponent();
    aTraceComponent(const aTraceComponent&) = delete;
    aTraceComponent& operator=(const aTraceComponent&) = delete;

    // One ribbon per described trace, in index order; false (the rest not
    // made) at the first that cannot be made, or when there are none.
    bool initialise(const kTransform& start, const aTraceComponentFoundation& foundation, kiGameLevel& level);
    std::int32_t traceCountGet() const { return m_count; }

    // Active: the trace's name and power level are the given ones.
    void setCurrentTrace(const kToken& name, std::int32_t power, const aTraceComponentFoundation& foundation);
    // The switch; switching off also clears every trace's bone flag.
    void setActive(bool on);
    bool isActive() const { return m_active; }
    bool getTraceActive(std::int32_t i) const { return m_active && m_traces[i].getTraceActive(); }
    bool getTraceNodeActive(std::int32_t i) const { return m_traces[i].getNodeActive(); }
    void setTraceNodeActive(std::int32_t i, bool on) { m_traces[i].setNodeActive(on); }
    void addTraceTransform(std::int32_t i, const kTransform& t) { m_traces[i].addTraceTransform(t); }
    void erodeTraceTransform(std::int32_t i) { m_traces[i].erodeTraceTransform(); }
    // Every ribbon moved to owner and rebuilt in its space.
    void update(const kTransform& owner, const aTraceComponentFoundation& foundation);
    const aTraceComponentData& getTrace(std::int32_t i) const { return m_traces[i]; }

private:
    aTraceComponentData* m_traces = nullptr;
    std::int32_t m_count = 0;
    bool m_active = false;
};
