/*
 * Turns a level's bounding spheres into a grid walk and keeps the measurements taken at each stop.
 * initialise() fixes the extent and the block of cells each sphere covers, and must run first.
 * getNextCell() then casts rays one row at a time, appends a record for each cell with floors and
 * hands out its camera positions. The two report methods write into the last record appended, so
 * the caller must report a cell before asking for the next. The call that finds the grid exhausted
 * serialises all the records and saves them.
 */
#include "game/PlayStates/aPlayStates_LevelProfileData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Math/kMath.h"
#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
const char ALPD_MAGIC[4] = {'Q', 'V', 'P', 'D'};
// Written as the word at byte offset 56 of the header, between the far distance and the closing
// zero word.
constexpr std::uint32_t ALPD_HEADER_WORD_14 = 3;

// Clamps instead of letting the cast wrap: 70000 objects become 65535 in a 16-bit field, where a
// plain cast would store 4464.
template <class T> T ALPD_saturate(std::uint64_t value)
{
    constexpr std::uint64_t top = std::numeric_limits<T>::max();
    return static_cast<T>(value > top ? top : value);
}

// Whole milliseconds, with the fraction dropped: 0.0167 s gives 16. The negated test also sends
// NaN to 0, and the upper test keeps the cast within range, since converting a double too large
// for the type is undefined.
std::uint32_t ALPD_milliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    const double ms = seconds * 1000.0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

// The put helpers append the high byte first by shifting, so the result does not depend on the
// host's byte order: put16 of 0x1234 adds 0x12, then 0x34.
void ALPD_put8(ktArray<char>& out, std::uint8_t v)
{
    out.add(static_cast<char>(v));
}
void ALPD_put16(ktArray<char>& out, std::uint16_t v)
{
    ALPD_put8(out, static_cast<std::uint8_t>(v >> 8));
    ALPD_put8(out, static_cast<std::uint8_t>(v));
}
void ALPD_put32(ktArray<char>& out, std::uint32_t v)
{
    ALPD_put16(out, static_cast<std::uint16_t>(v >> 16));
    ALPD_put16(out, static_cast<std::uint16_t>(v));
}
// Copies the bit pattern rather than the value, so 1.0f is written as 3F 80 00 00.
void ALPD_putFloat(ktArray<char>& out, float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    ALPD_put32(out, bits);
}

// The fraction of value along [low, high], clamped to 0..1; 0 for an empty
// or inverted range.
float ALPD_fraction(float value, float low, float high)
{
    const float range = high - low;
    if (!(range > 0.0f))
        return 0.0f;
    const float f = (value - low) / range;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}
} // namespace

void aLevelProfileData::initialise(std::uint32_t gridSize, const ktArray<kVectorF3>& centres,
                                   const ktArray<float>& radii, const kTokenPath& output, float fieldOfView,
                                   float farDistance, kCollisionComponent& collision, kMask mask)
{
    // At least two, because celltoWorld() divides by m_gridSize - 1.
    m_gridSize = gridSize < 2 ? 2 : gridSize;
    m_output = output;
    m_collision = &collision;
    m_mask = mask;
    m_fieldOfView = fieldOfView;
    m_farDistance = farDistance;
    // Starts inverted so that the first sphere replaces both corners. Without any sphere it stays
    // inverted, and ALPD_fraction() then returns 0 for it.
    m_minimum = kVectorF3(kMath::K_FLOAT_MAX, kMath::K_FLOAT_MAX, kMath::K_FLOAT_MAX);
    m_maximum = kVectorF3(-kMath::K_FLOAT_MAX, -kMath::K_FLOAT_MAX, -kMath::K_FLOAT_MAX);
    // Centres and radii are paired by index; surplus entries in the longer array are ignored.
    const std::int32_t count = centres.getCount() < radii.getCount() ? centres.getCount() : radii.getCount();
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kVectorF3& c = centres[i];
        const float r = radii[i];
        m_minimum = kVectorF3(std::fmin(m_minimum.x, c.x - r), std::fmin(m_minimum.y, c.y - r),
                              std::fmin(m_minimum.z, c.z - r));
        m_maximum = kVectorF3(std::fmax(m_maximum.x, c.x + r), std::fmax(m_maximum.y, c.y + r),
                              std::fmax(m_maximum.z, c.z + r));
    }
    m_objects.clear();
    // Needs its own pass: worldToCell() scales by the whole extent, which is known only after
    // every sphere has been added to it.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kVectorF3& c = centres[i];
        const float r = radii[i];
        std::uint32_t column = 0, row = 0;
        aObjectBounds bounds;
        // Each sphere is reduced to the rectangle of cells around it, corners included, so a
        // marked cell may still have nothing beneath it. The rays settle that.
        worldToCell(c.x - r, c.y - r, column, row);
        bounds.minColumn = static_cast<std::uint16_t>(column);
        bounds.minRow = static_cast<std::uint16_t>(row);
        worldToCell(c.x + r, c.y + r, column, row);
        bounds.maxColumn = static_cast<std::uint16_t>(column);
        bounds.maxRow = static_cast<std::uint16_t>(row);
        bounds.height = c.z;
        m_objects.add(bounds);
    }
    m_cells.clear();
    m_rowCells.clear();
    m_row = 0;
    m_column = 0;
    m_started = false;
    m_finished = false;
}

// Truncates to the grid point at or below the position: with 11 columns over 0 to 100, x = 37
// gives 0.37 * 10 = 3.7, so column 3. Positions outside the extent clamp to the first or last
// cell, which keeps the indices valid.
void aLevelProfileData::worldToCell(float x, float y, std::uint32_t& column, std::uint32_t& row) const
{
    const float last = static_cast<float>(m_gridSize - 1);
    column = static_cast<std::uint32_t>(ALPD_fraction(x, m_minimum.x, m_maximum.x) * last);
    row = static_cast<std::uint32_t>(ALPD_fraction(y, m_minimum.y, m_maximum.y) * last);
}

// Cells are points, with the first and last lying on the edges of the extent: with 11 columns over
// 0 to 100, column 3 is at x = 30 and column 10 at x = 100. Going there and back through
// worldToCell() therefore rounds down.
void aLevelProfileData::celltoWorld(std::uint32_t column, std::uint32_t row, float& x, float& y) const
{
    const float last = static_cast<float>(m_gridSize - 1);
    x = m_minimum.x + (static_cast<float>(column) / last) * (m_maximum.x - m_minimum.x);
    y = m_minimum.y + (static_cast<float>(row) / last) * (m_maximum.y - m_minimum.y);
}

// Fills m_rowCells for m_row. The entries are overwritten by index, so the array must already hold
// m_gridSize of them, which getNextCell() sees to before the first call.
void aLevelProfileData::calculateRow()
{
    ktArray<std::uint8_t> occupied;
    for (std::uint32_t i = 0; i < m_gridSize; ++i)
    {
        m_rowCells[static_cast<std::int32_t>(i)] = aRowCellData();
        occupied.add(0);
    }
    // Marking the covered columns first limits the raycasts to cells that some object's rectangle
    // reaches.
    for (const aObjectBounds& b : m_objects)
        if (b.minRow <= m_row && m_row <= b.maxRow)
            for (std::uint32_t c = b.minColumn; c <= b.maxColumn && c < m_gridSize; ++c)
                occupied[static_cast<std::int32_t>(c)] = 1;
    if (!m_collision)
        return;
    ktArray<ktCollisionResult<kRaycastData>> hits;
    for (std::uint32_t c = 0; c < m_gridSize; ++c)
    {
        if (!occupied[static_cast<std::int32_t>(c)])
            continue;
        float x = 0.0f, y = 0.0f;
        celltoWorld(c, m_row, x, y);
        hits.clear();
        // The ray starts at the top of the extent and is exactly as long as the extent is high, so
        // it spans all the spheres.
        m_collision->raycast(kVectorF3(x, y, m_maximum.z), kVectorF3(0.0f, 0.0f, -1.0f), m_maximum.z - m_minimum.z,
                             m_mask, 0, nullptr, hits);
        aRowCellData& cell = m_rowCells[static_cast<std::int32_t>(c)];
        for (const ktCollisionResult<kRaycastData>& hit : hits)
        {
            if (cell.count == MAX_FLOORS)
                break;
            // The hit distance is measured down from the top: with the top at 100 and a hit at 80,
            // the floor is at 20 and the camera at 35. Hits beyond MAX_FLOORS are dropped, in the
            // order the raycast returned them.
            cell.heights[cell.count++] = m_maximum.z - hit.data.distance + RAYCAST_OFFSET;
        }
    }
}

// The positions array must have room for MAX_FLOORS entries. The row and column are members, so
// each call resumes where the last one returned; once finished, further calls return false without
// saving again.
bool aLevelProfileData::getNextCell(kVectorF3* positions, std::uint32_t& count)
{
    count = 0;
    if (m_finished || m_gridSize == 0)
        return false;
    if (!m_started)
    {
        m_started = true;
        m_rowCells.clear();
        for (std::uint32_t i = 0; i < m_gridSize; ++i)
            m_rowCells.add(aRowCellData());
        m_row = 0;
        m_column = 0;
        calculateRow();
    }
    while (m_row < m_gridSize)
    {
        const bool even = (m_row % 2) == 0;
        // On odd rows the column counts down and names the cell after the
        // next one to visit, so that it also says how many are done.
        while (even ? m_column < m_gridSize : m_column > 0)
        {
            const std::uint32_t cellColumn = even ? m_column : m_column - 1;
            // Moves on before the floor test, so that neither the skip nor the return below visits
            // this cell again. In a grid of 3, an odd row starts at 3 and yields cells 2, 1 and 0.
            even ? ++m_column : --m_column;
            const aRowCellData& rc = m_rowCells[static_cast<std::int32_t>(cellColumn)];
            if (rc.count == 0)
                continue;
            aCellData cell;
            cell.column = static_cast<std::uint16_t>(cellColumn);
            cell.row = static_cast<std::uint16_t>(m_row);
            // From here on this is the cell that getCurrentCell() returns and the reports fill in.
            // Cells without floors get no record.
            m_cells.add(cell);
            float x = 0.0f, y = 0.0f;
            celltoWorld(cellColumn, m_row, x, y);
            for (std::uint32_t i = 0; i < rc.count; ++i)
                positions[i] = kVectorF3(x, y, rc.heights[i]);
            count = rc.count;
            return true;
        }
        // The row must advance before calculateRow(), which reads m_row.
        ++m_row;
        if (m_row < m_gridSize)
        {
            m_column = (m_row % 2) == 0 ? 0 : m_gridSize;
            calculateRow();
        }
    }
    m_finished = true;
    save();
    return false;
}

// Ignored when no cell has been handed out yet or the direction is not one of the four. A second
// report for the same direction replaces the first.
void aLevelProfileData::reportViewResults(aeViewDirection direction, std::uint64_t vertices, std::uint64_t triangles,
                                          std::uint64_t objects, double seconds, std::uint64_t extra0,
                                          std::uint64_t extra1)
{
    aCellData* cell = getCurrentCell();
    if (!cell || direction < 0 || direction > 3)
        return;
    aViewData& view = cell->views[direction];
    view.vertices = ALPD_saturate<std::uint32_t>(vertices);
    view.triangles = ALPD_saturate<std::uint32_t>(triangles);
    view.milliseconds = ALPD_milliseconds(seconds);
    view.objects = ALPD_saturate<std::uint16_t>(objects);
    view.extra0 = ALPD_saturate<std::uint8_t>(extra0);
    view.extra1 = ALPD_saturate<std::uint8_t>(extra1);
}

void aLevelProfileData::reportCellResults(double seconds, std::uint64_t memory)
{
    if (aCellData* cell = getCurrentCell())
    {
        cell->primingMilliseconds = ALPD_milliseconds(seconds);
        cell->memory = ALPD_saturate<std::uint32_t>(memory);
    }
}

// The order matches aeViewDirection. All four views are level, so +Z serves as up for each; for
// another direction both outputs are left as they were.
void aLevelProfileData::getViewVectors(std::int32_t direction, kVectorF3& viewDirection, kVectorF3& up)
{
    static const kVectorF3 directions[4] = {kVectorF3(1.0f, 0.0f, 0.0f), kVectorF3(-1.0f, 0.0f, 0.0f),
                                            kVectorF3(0.0f, 1.0f, 0.0f), kVectorF3(0.0f, -1.0f, 0.0f)};
    if (direction < 0 || direction > 3)
        return;
    viewDirection = directions[direction];
    up = kVectorF3(0.0f, 0.0f, 1.0f);
}

float aLevelProfileData::getCompletionPercentage() const
{
    if (m_gridSize == 0)
        return 0.0f;
    if (m_finished)
        return 1.0f;
    // Counts visited cells, including those without floors. In a grid of 4, row 1 with m_column at
    // 3 has one cell done, giving (1 + 4) / 16 = 0.3125.
    const std::uint32_t done = (m_row % 2) == 0 ? m_column : m_gridSize - m_column;
    return static_cast<float>(done + m_row * m_gridSize) / static_cast<float>(m_gridSize * m_gridSize);
}

std::uint64_t aLevelProfileData::getMemoryUsage() const
{
    return static_cast<std::uint64_t>(m_objects.getCapacity()) * sizeof(aObjectBounds) +
           static_cast<std::uint64_t>(m_cells.getCapacity()) * sizeof(aCellData) +
           static_cast<std::uint64_t>(m_rowCells.getCapacity()) * sizeof(aRowCellData) + sizeof(*this);
}

// Writes field by field, so struct padding never reaches the file. The size is 64 + 76 per cell:
// 10 cells make 824 bytes.
void aLevelProfileData::serialise(ktArray<char>& out) const
{
    out.clear();
    for (char c : ALPD_MAGIC)
        out.add(c);
    ALPD_put32(out, VERSION);
    ALPD_put32(out, m_gridSize);
    ALPD_put32(out, static_cast<std::uint32_t>(m_cells.getCount()));
    for (const kVectorF3* v : {&m_minimum, &m_maximum})
    {
        ALPD_putFloat(out, v->x);
        ALPD_putFloat(out, v->y);
        ALPD_putFloat(out, v->z);
        // Pads each corner to four floats; the two take 32 bytes, which the 64-byte header counts
        // on.
        ALPD_putFloat(out, 0.0f);
    }
    ALPD_putFloat(out, m_fieldOfView);
    ALPD_putFloat(out, m_farDistance);
    ALPD_put32(out, ALPD_HEADER_WORD_14);
    ALPD_put32(out, 0);
    for (const aCellData& cell : m_cells)
    {
        ALPD_put16(out, cell.column);
        ALPD_put16(out, cell.row);
        // Each view takes 16 bytes (three words, a half word, two bytes), so a record is 4 + 4 *
        // 16 + 8 = 76.
        for (const aViewData& view : cell.views)
        {
            ALPD_put32(out, view.vertices);
            ALPD_put32(out, view.triangles);
            ALPD_put32(out, view.milliseconds);
            ALPD_put16(out, view.objects);
            ALPD_put8(out, view.extra0);
            ALPD_put8(out, view.extra1);
        }
        ALPD_put32(out, cell.primingMilliseconds);
        ALPD_put32(out, cell.memory);
    }
}

bool aLevelProfileData::save() const
{
    ktArray<char> bytes;
    serialise(bytes);
    if (kArchiveFile::writeAll(m_output, bytes.begin(), bytes.getCount()))
        return true;
    pl::logLine(pl::LogLevel::Error, "PlayStates",
                "%s: cannot write the level profile (%d bytes); the results are lost\n",
                m_output.asString('/').c_str(), static_cast<int>(bytes.getCount()));
    return false;
}

bool aLevelProfileData::makeOutputPath(const kToken& levelName, kTokenPath& path)
{
    const char* name = levelName.str();
    if (!*name || std::strpbrk(name, "/\\:") || std::strstr(name, ".."))
        return false;
    char file[256];
    const int n = std::snprintf(file, sizeof file, "%s.TPF", name);
    // A name cut short by the buffer is refused, not used: with the extension and terminator, at
    // most 251 characters fit. The path is left untouched on failure.
    if (n < 0 || n >= static_cast<int>(sizeof file))
        return false;
    path = kTokenPath(file);
    return true;
}
