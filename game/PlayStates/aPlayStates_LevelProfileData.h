#pragma once
// aLevelProfileData: the developer profiler's walk over a level and its
// results. A square grid is laid over the horizontal extent of the level's
// collision objects (the world is Z-up: the grid spans x and y); the rows are
// visited in a serpentine (even rows from column 0 up, odd rows from the last
// column down), and in each cell that objects cover a ray straight down
// finds up to four floors, each giving a camera position 15 units above it.
// The profile play state measures each cell and reports back; when the grid
// is exhausted the results are written, once, to a big-endian "QVPD" file: a
// 64-byte header and one 76-byte record per measured cell.
//
// Counts that do not fit their field in the file are stored as the field's
// largest value (a count is never shown smaller than it was); a results file
// that cannot be written is reported on standard error and by save().
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kCollisionComponent;

enum aeViewDirection : std::int32_t
{
    VIEW_POSITIVE_X = 0,
    VIEW_NEGATIVE_X = 1,
    VIEW_POSITIVE_Y = 2,
    VIEW_NEGATIVE_Y = 3,
};

class aLevelProfileData : public kPooledObject
{
public:
    static constexpr float RAYCAST_OFFSET = 15.0f;
    static constexpr std::uint32_t MAX_FLOORS = 4;
    static constexpr std::uint32_t HEADER_SIZE = 64;
    static constexpr std::uint32_t RECORD_SIZE = 76;
    static constexpr std::uint32_t VERSION = 1;

    struct aObjectBounds
    {
        std::uint16_t minRow = 0;
        std::uint16_t minColumn = 0;
        std::uint16_t maxRow = 0;
        std::uint16_t maxColumn = 0;
        float height = 0.0f;
    };
    struct aRowCellData
    {
        float heights[MAX_FLOORS] = {};
        std::uint32_t count = 0;
    };
    struct aViewData
    {
        std::uint32_t vertices = 0;
        std::uint32_t triangles = 0;
        std::uint32_t milliseconds = 0;
        std::uint16_t objects = 0;
        std::uint8_t extra0 = 0;
        std::uint8_t extra1 = 0;
    };
    struct aCellData
    {
        std::uint16_t column = 0;
        std::uint16_t row = 0;
        aViewData views[4];
        std::uint32_t primingMilliseconds = 0;
        std::uint32_t memory = 0;
    };

    aLevelProfileData() = default;

    // The output path is where save() writes; the field of view and far
    // distance only go to the file's header. No object: an empty extent, no
    // cell, a file of the header alone.
    void initialise(std::uint32_t gridSize, const ktArray<kVectorF3>& centres, const ktArray<float>& radii,
                    const kTokenPath& output, float fieldOfView, float farDistance, kCollisionComponent& collision,
                    kMask mask);

    // Up to four camera positions of the next cell with floors; false once
    // the grid is finished (the file has then been written).
    bool getNextCell(kVectorF3* positions, std::uint32_t& count);
    void reportViewResults(aeViewDirection direction, std::uint64_t vertices, std::uint64_t triangles,
                           std::uint64_t objects, double seconds, std::uint64_t extra0, std::uint64_t extra1);
    void reportCellResults(double seconds, std::uint64_t memory);
    static void getViewVectors(std::int32_t direction, kVectorF3& viewDirection, kVectorF3& up);

    void worldToCell(float x, float y, std::uint32_t& column, std::uint32_t& row) const;
    void celltoWorld(std::uint32_t column, std::uint32_t row, float& x, float& y) const;
    float getCompletionPercentage() const;
    // The bytes the profiler's own data takes (its arrays' capacity and
    // itself), to be left out of the level's figures.
    std::uint64_t getMemoryUsage() const;
    aCellData* getCurrentCell() { return m_cells.isEmpty() ? nullptr : &m_cells.tail(); }
    const ktArray<aCellData>& getCells() const { return m_cells; }
    const kVectorF3& getMinimum() const { return m_minimum; }
    const kVectorF3& getMaximum() const { return m_maximum; }
    bool isFinished() const { return m_finished; }
    // Writes the file; false (and said on standard error) when it cannot.
    bool save() const;
    // The file's bytes.
    void serialise(ktArray<char>& bytes) const;

    // The results path for a level: its name with the extension "TPF".
    // False for a name that is empty, names a folder (holds '/', '\\' or ':')
    // or is or holds "..".
    static bool makeOutputPath(const kToken& levelName, kTokenPath& path);

private:
    void calculateRow();

    std::uint32_t m_gridSize = 0;
    kTokenPath m_output;
    kCollisionComponent* m_collision = nullptr;
    kMask m_mask = 0;
    ktArray<aObjectBounds> m_objects;
    kVectorF3 m_minimum;
    kVectorF3 m_maximum;
    float m_fieldOfView = 1.1780972f;
    float m_farDistance = 100.0f;
    ktArray<aCellData> m_cells;
    ktArray<aRowCellData> m_rowCells;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
    bool m_started = false;
    bool m_finished = false;
};
