/*
 * Checks that an input log can be decoded, recorded, encoded and kept in a file. Bytes builds logs
 * by hand and the tests pass them to decode. A valid log is read frame by frame and must encode to
 * the same bytes; a damaged one must fail with the file's name and an offset. Recording goes the
 * other way: frames are appended, encoded and decoded, and the two logs must agree. A frame index
 * counts from 0 and picks the run of equal frames that covers it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Host/plHost_InputLog.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

// A header and runs written byte by byte from the format's table, so that the
// reader is checked against the format rather than against the writer.
struct Bytes
{
    // The writers below append here and return the object, so calls chain in file order. Offsets
    // in the error messages are indices into this vector: the header fills 0 to 19 and run n
    // starts at 20 + 44n.
    std::vector<std::uint8_t> b;
    Bytes& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 44 becomes 0x2c, 0x00. u32 sends its low half first in the same way, so the
    // result does not depend on the machine's own byte order.
    Bytes& u16(std::uint16_t v)
    {
        return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8));
    }
    Bytes& u32(std::uint32_t v)
    {
        return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
    }
    // The version is at offset 4, the size of one run at 6, frames at 8, power at 12 and runs at
    // 16. The counts are not checked against the runs that follow, which lets a test build a
    // header that contradicts them.
    Bytes& header(std::uint32_t frames, std::uint32_t power, std::uint32_t runs)
    {
        u8('Q').u8('V').u8('I').u8('L').u16(1).u16(44);
        return u32(frames).u32(power).u32(runs);
    }
    // A run with the keys, port 0 attached and port 1's pad holding buttons
    // with its stick at (x, y).
    Bytes& run(std::uint32_t length, std::uint32_t keys, std::uint32_t buttons = 0, std::int16_t x = 0,
               std::int16_t y = 0)
    {
        // Bit n of the attached mask stands for port n, so 3 attaches ports 0 and 1. The mask
        // depends on buttons alone: a stick given without buttons leaves port 1 unattached.
        u32(length).u32(keys).u8(buttons ? 3 : 1).u8(0).u8(0).u8(0);
        // A port takes 8 bytes, so a run is 12 + 4 x 8 = 44 bytes. In the first run port 0 starts
        // at offset 32 and port 1 at 40, with its stick at 44.
        for (int port = 0; port < 4; ++port)
        {
            u32(port == 1 ? buttons : 0);
            u16(static_cast<std::uint16_t>(port == 1 ? x : 0))
                .u16(static_cast<std::uint16_t>(port == 1 ? y : 0));
        }
        return *this;
    }
};

TEST(HostInputLog, ReadsTheRunsOfTheFormatFrameByFrame)
{
    Bytes bytes;
    bytes.header(10, 9, 3)
        .run(4, 0)
        .run(1, pl::HOST_KEY_Z | pl::HOST_KEY_ENTER)
        .run(5, pl::HOST_KEY_W, pl::HOST_PAD_A | pl::HOST_PAD_RIGHT_TRIGGER, 32767, -16384);
    pl::HostInputLog log;
    std::string error;
    ASSERT_TRUE(log.decode(bytes.b.data(), bytes.b.size(), "menu.qvil", error)) << error;
    EXPECT_EQ(log.frameCount(), 10u);
    EXPECT_EQ(log.powerFrame(), 9u);
    EXPECT_EQ(log.runCount(), 3u);

    // Lengths 4, 1 and 5 cover frames 0 to 3, frame 4 and frames 5 to 9. Frames 10 and 100000 lie
    // past the end, where the last run's input stays held.
    const struct
    {
        std::uint64_t frame;
        std::uint32_t keys;
        std::uint8_t attached;
    } cases[] = {{0, 0, 1},
                 {3, 0, 1},
                 {4, pl::HOST_KEY_Z | pl::HOST_KEY_ENTER, 1},
                 {5, pl::HOST_KEY_W, 3},
                 {9, pl::HOST_KEY_W, 3},
                 {10, pl::HOST_KEY_W, 3},
                 {100000, pl::HOST_KEY_W, 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(log.frame(c.frame).keys, c.keys) << "frame " << c.frame;
        EXPECT_EQ(log.frame(c.frame).attached, c.attached) << "frame " << c.frame;
    }
    const pl::HostInputFrame& last = log.frame(7);
    EXPECT_TRUE(last.isAttached(0));
    EXPECT_TRUE(last.isAttached(1));
    EXPECT_FALSE(last.isAttached(2));
    const pl::HostPad pad = last.pad(1);
    EXPECT_EQ(pad.buttons, pl::HOST_PAD_A | pl::HOST_PAD_RIGHT_TRIGGER);
    EXPECT_FLOAT_EQ(pad.stickX, 1.0f);
    EXPECT_FLOAT_EQ(pad.stickY, -16384.0f / 32767.0f);

    // Written back, the same bytes.
    EXPECT_EQ(log.encode(), bytes.b);
}

TEST(HostInputLog, RecordingMergesEqualFramesAndRoundsTheSticks)
{
    pl::HostInputLog log;
    EXPECT_EQ(log.frame(0).keys, 0u) << "an empty log holds nothing";
    pl::HostInputFrame idle;
    pl::HostInputFrame pressed;
    pressed.keys = pl::HOST_KEY_X;
    pressed.attached = 1;
    pl::HostPad pad;
    pad.stickX = 0.5f;
    pad.stickY = -2.0f; // beyond the rim: clamped
    pressed.setPad(0, pad);
    // Two idle, three pressed and one idle frame make three runs: only neighbours merge, so the
    // last idle frame does not join the first two.
    for (const pl::HostInputFrame* f : {&idle, &idle, &pressed, &pressed, &pressed, &idle})
        log.append(*f);
    log.setPowerFrame(5);
    EXPECT_EQ(log.frameCount(), 6u);
    EXPECT_EQ(log.runCount(), 3u);
    EXPECT_EQ(log.frame(2).stickX[0], 16384); // 0.5 x 32767 rounded
    EXPECT_EQ(log.frame(2).stickY[0], -32767);

    const std::vector<std::uint8_t> bytes = log.encode();
    EXPECT_EQ(bytes.size(), 20u + 3u * 44u);
    pl::HostInputLog back;
    std::string error;
    ASSERT_TRUE(back.decode(bytes.data(), bytes.size(), "x", error)) << error;
    for (std::uint64_t i = 0; i < 6; ++i)
        EXPECT_TRUE(back.frame(i) == log.frame(i)) << i;
    EXPECT_EQ(back.powerFrame(), 5u);
}

// Each damaged file is refused with its name, the offset of the fault and
// what is wrong.
TEST(HostInputLog, DamagedFilesAreRefusedWithNameAndOffset)
{
    // One run of 3 frames, 64 bytes in all. Each call builds a new vector, so cut and with damage
    // their own copy.
    const auto good = [] { return Bytes().header(3, 0, 1).run(3, 0).b; };
    const auto cut = [&](std::size_t size)
    {
        std::vector<std::uint8_t> b = good();
        b.resize(size);
        return b;
    };
    // The offset reported is the start of the damaged field, not the byte changed: byte 26 lies in
    // the keys at 24, byte 30 in the reserved bytes at 29 and byte 33 in port 0's buttons at 32.
    const auto with = [&](std::size_t at, std::uint8_t value)
    {
        std::vector<std::uint8_t> b = good();
        b[at] = value;
        return b;
    };
    // A run lasts at least one frame, so 4 runs over 3 frames are refused at offset 16, before the
    // absent run records are noticed. A power frame equal to the frame count is accepted, as in
    // the file test below, so 4 is the first value refused for 3 frames.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "demo.qvil: offset 0: the file ends inside its 20-byte header"},
        {"short header", cut(19), "offset 19: the file ends"},
        {"magic", with(0, 'X'), "offset 0: not an input log"},
        {"version", with(4, 2), "offset 4: version 2 is not known"},
        {"run size", with(6, 40), "offset 6: a run record of 40 bytes"},
        {"no frames", Bytes().header(0, 0, 1).run(3, 0).b, "offset 8: a log of 0 frames"},
        {"huge", Bytes().header(0xffffffffu, 0, 1).run(3, 0).b, "offset 8: a log of 4294967295 frames"},
        {"power late", with(12, 4), "offset 12: POWER pressed at frame 4, after the log's 3 frames"},
        {"no runs", with(16, 0), "offset 16: 0 runs cannot cover 3 frames"},
        {"too many runs", with(16, 4), "offset 16: 4 runs cannot cover 3 frames"},
        {"truncated run", cut(63), "offset 20: the file ends inside run 0 (43 of 44 bytes)"},
        {"empty run", with(20, 0), "offset 20: run 0 lasts no frame"},
        {"long run", with(20, 4), "offset 20: run 0 runs past the log's 3 frames"},
        {"short runs", Bytes().header(3, 0, 1).run(2, 0).b,
         "offset 64: the runs cover 2 frames, the header 3"},
        {"unknown key", with(26, 0x04), "offset 24: run 0 holds keys no keyboard binding has"},
        {"port 4", with(28, 0x10), "offset 28: run 0 attaches a controller past port 3"},
        {"reserved", with(30, 1), "offset 29: run 0: the reserved bytes are not zero"},
        {"unknown button", with(33, 0x40), "offset 32: run 0 holds buttons no game pad binding has"},
        {"stick", Bytes().header(3, 0, 1).run(3, 0, pl::HOST_PAD_A, -32768).b,
         "offset 44: run 0: a stick axis below -32767"},
        {"trailing",
         [&]
         {
             std::vector<std::uint8_t> b = good();
             b.push_back(0);
             return b;
         }(),
         "offset 64: 1 bytes follow the last run"},
    };
    for (const auto& c : cases)
    {
        pl::HostInputLog log;
        // A frame is put in first, so the count of 0 after the refusal shows that decode dropped
        // what the log held.
        log.append(pl::HostInputFrame());
        std::string error;
        EXPECT_FALSE(log.decode(c.bytes.data(), c.bytes.size(), "demo.qvil", error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.rfind("demo.qvil: offset ", 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(log.frameCount(), 0u) << c.what << ": a refused file leaves the log empty";
    }
}

TEST(HostInputLog, FilesAreWrittenAndReadBackAndAMissingOneIsNamed)
{
    kTestTempFolder folder("quorvel_inputlog");
    ASSERT_TRUE(folder.made());
    pl::HostInputLog log;
    pl::HostInputFrame frame;
    frame.keys = pl::HOST_KEY_DOWN;
    log.append(frame);
    log.setPowerFrame(1);
    std::string error;
    ASSERT_TRUE(log.writeFile(folder / "a.qvil", error)) << error;
    pl::HostInputLog back;
    ASSERT_TRUE(back.readFile(folder / "a.qvil", error)) << error;
    EXPECT_EQ(back.frame(0).keys, pl::HOST_KEY_DOWN);
    EXPECT_EQ(back.powerFrame(), 1u);

    EXPECT_FALSE(back.readFile(folder / "none.qvil", error));
    EXPECT_EQ(error, (folder / "none.qvil") + ": no such file");
    // Missing folders are not created on the way: no/such is absent under the temporary folder, so
    // the write must fail with a reason.
    EXPECT_FALSE(log.writeFile(folder / "no/such/folder.qvil", error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

} // namespace
