#pragma once
// Writes "TCFF" packed files: a 16-byte header of four little-endian words
// {magic 'TCFF', method (0 NRV2B, 1 NRV2D, 2 NRV2E), unpacked size, packed
// size} in front of the UCL stream. Used by tcffpack and by test fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include <ucl/ucl.h>

namespace tcffformat
{

constexpr std::uint32_t MAGIC = 0x54434646u;
constexpr std::uint32_t HEADER_SIZE = 16;

inline void put32le(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Packs size bytes with method at UCL level (1-10); false with a message in
// error for an unknown method or a UCL failure.
inline bool pack(const std::uint8_t* data, std::size_t size, std::uint32_t method, std::vector<std::uint8_t>& out,
                 std::string& error, int level = 10)
{
    static const bool ready = ucl_init() == UCL_E_OK;
    if (!ready)
    {
        error = "the UCL library did not initialise";
        return false;
    }
    if (size > 0xFFFFFFFFu - 4096)
    {
        error = "input larger than 4 GB";
        return false;
    }
    // UCL's bound for incompressible input.
    std::vector<std::uint8_t> packed(size + size / 8 + 256);
    ucl_uint length = static_cast<ucl_uint>(packed.size());
    static const std::uint8_t none = 0;
    const std::uint8_t* src = size ? data : &none;
    int r;
    switch (method)
    {
    case 0:
        r = ucl_nrv2b_99_compress(src, static_cast<ucl_uint>(size), packed.data(), &length, nullptr, level, nullptr,
                                  nullptr);
        break;
    case 1:
        r = ucl_nrv2d_99_compress(src, static_cast<ucl_uint>(size), packed.data(), &length, nullptr, level, nullptr,
                                  nullptr);
        break;
    case 2:
        r = ucl_nrv2e_99_compress(src, static_cast<ucl_uint>(size), packed.data(), &length, nullptr, level, nullptr,
                                  nullptr);
        break;
    default:
        error = "unknown method " + std::to_string(method) + " (0 NRV2B, 1 NRV2D, 2 NRV2E)";
        return false;
    }
    if (r != UCL_E_OK)
    {
        error = "UCL compressor failed with " + std::to_string(r);
        return false;
    }
    out.assign(HEADER_SIZE, 0);
    put32le(out.data(), MAGIC);
    put32le(out.data() + 4, method);
    put32le(out.data() + 8, static_cast<std::uint32_t>(size));
    put32le(out.data() + 12, static_cast<std::uint32_t>(length));
    out.insert(out.end(), packed.begin(), packed.begin() + length);
    return true;
}

} // namespace tcffformat
