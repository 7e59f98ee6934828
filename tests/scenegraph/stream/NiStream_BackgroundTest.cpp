// Loads on a thread of their own: they complete and link, pause and go on,
// cancel, and never outlive their stream.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "NiSceneTestObjects.h"
#include "NiStream_Fixtures.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/system/NiSystem_MemStream.h"

// A node that, once read, asks the load it is part of to pause: the pause
// then falls before the next object, at a known place.
class PausingNode : public NiNode
{
    NiDeclareRTTI

        public : static NiObject*
                 CreateObject(const NiMemObject* owner)
    {
        return new (owner) PausingNode();
    }
    void LoadBinary(NiStream& stream) override
    {
        NiNode::LoadBinary(stream);
        stream.BackgroundLoadPause();
    }
};

NiImplementRTTI(PausingNode, NiNode);

namespace
{

// Notes the thread the background load ended on.
class RecordingStream : public NiStream
{
public:
    ~RecordingStream() override { BackgroundLoadFinish(); }
    void BackgroundLoadOnExit() override
    {
        ++exits;
        exitThread = std::this_thread::get_id();
    }
    int exits = 0;
    std::thread::id exitThread;
};

class NiStreamBackground : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        NiStream::RegisterLoader("PausingNode", &PausingNode::CreateObject);
    }
    void TearDown() override
    {
        NiStream::UnregisterLoader("PausingNode");
        NiStartup::TearDown();
    }

    // The three-node file with its root of a class that pauses the load.
    static std::vector<char> PausingFile()
    {
        HandFile f = ThreeNodeFile();
        f.classes = {"PausingNode", "NiNode"};
        f.objects[1].classIndex = 1;
        f.objects[2].classIndex = 1;
        return f.Build();
    }

    // A root "Root" whose children "A" and "B" are linked.
    static void ExpectLinked(NiStream& stream)
    {
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 1u);
        auto* root = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetName(), "Root");
        ASSERT_EQ(root->GetChildCount(), 2u);
        EXPECT_STREQ(root->GetAt(0)->GetName(), "A");
        EXPECT_STREQ(root->GetAt(1)->GetName(), "B");
        EXPECT_EQ(root->GetAt(0)->GetParent(), root);
    }
};

TEST_F(NiStreamBackground, ALoadCompletesOnItsOwnThreadAndLinks)
{
    std::vector<char> bytes = ThreeNodeFile().Build();
    NiMemStream input(bytes.data(), static_cast<unsigned int>(bytes.size()));
    RecordingStream stream;
    ASSERT_TRUE(stream.BackgroundLoadBegin(&input));
    EXPECT_TRUE(stream.IsBackgroundLoadActive());
    EXPECT_FALSE(stream.BackgroundLoadBegin(&input)) << "one background load at a time";
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    EXPECT_FALSE(stream.IsBackgroundLoadActive());
    EXPECT_EQ(stream.exits, 1);
    EXPECT_NE(stream.exitThread, std::this_thread::get_id());
    ExpectLinked(stream);

    // A refused file answers false the same way; finishing twice answers
    // false (nothing begun).
    std::vector<char> broken(bytes.begin(), bytes.begin() + bytes.size() / 2);
    NiMemStream brokenInput(broken.data(), static_cast<unsigned int>(broken.size()));
    ASSERT_TRUE(stream.BackgroundLoadBegin(&brokenInput));
    EXPECT_FALSE(stream.BackgroundLoadFinish());
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
    EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
    EXPECT_FALSE(stream.BackgroundLoadFinish());

    // A path that does not exist fails on the loading thread as it would on
    // the caller's.
    ASSERT_TRUE(stream.BackgroundLoadBegin("/no/such/dir/file.nif"));
    EXPECT_FALSE(stream.BackgroundLoadFinish());
    EXPECT_EQ(stream.GetLastError(), NiStream::FILE_NOT_LOADED);
    EXPECT_STREQ(stream.GetLastErrorMessage(), "Cannot open file.");
    EXPECT_STREQ(stream.GetFileName(), "/no/such/dir/file.nif");
    EXPECT_EQ(stream.exits, 3);
}

TEST_F(NiStreamBackground, APausedLoadGoesOnWhenResumed)
{
    std::vector<char> bytes = PausingFile();
    NiMemStream input(bytes.data(), static_cast<unsigned int>(bytes.size()));
    NiStream stream;
    ASSERT_TRUE(stream.BackgroundLoadBegin(&input));
    // The root was read; the pause falls before the second object.
    ASSERT_TRUE(stream.BackgroundLoadWaitUntilPaused());
    EXPECT_EQ(stream.GetBackgroundLoadState(), NiStream::BACKGROUND_PAUSED);
    EXPECT_EQ(stream.GetBackgroundThread()->GetStatus(), NiThread::SUSPENDED);
    EXPECT_FALSE(stream.IsBackgroundLoadDone());
    EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);

    stream.BackgroundLoadResume();
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    EXPECT_EQ(stream.GetBackgroundLoadState(), NiStream::BACKGROUND_IDLE);
    ExpectLinked(stream);
}

TEST_F(NiStreamBackground, ACancelledLoadHandsNothingOver)
{
    std::vector<char> bytes = PausingFile();
    NiMemStream input(bytes.data(), static_cast<unsigned int>(bytes.size()));
    NiStream stream; // with its texture palette
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    ASSERT_TRUE(stream.BackgroundLoadBegin(&input));
    ASSERT_TRUE(stream.BackgroundLoadWaitUntilPaused());
    stream.BackgroundLoadCancel();
    EXPECT_FALSE(stream.BackgroundLoadFinish());
    EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u);
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before) << "every object read before the cancel is gone";

    // The stream loads again afterwards.
    std::vector<char> plain = ThreeNodeFile().Build();
    NiMemStream again(plain.data(), static_cast<unsigned int>(plain.size()));
    ASSERT_TRUE(stream.BackgroundLoadBegin(&again));
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    ExpectLinked(stream);
}

TEST_F(NiStreamBackground, DestroyingTheStreamEndsItsLoadFirst)
{
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    std::vector<char> bytes = PausingFile();
    NiMemStream input(bytes.data(), static_cast<unsigned int>(bytes.size()));
    auto* stream = new RecordingStream();
    ASSERT_TRUE(stream->BackgroundLoadBegin(&input));
    ASSERT_TRUE(stream->BackgroundLoadWaitUntilPaused());
    // A paused load is cancelled and its thread ended before the stream's
    // objects go (the sanitizers see any use after release).
    delete stream;
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);

    // A load paused but never resumed also ends with a plain stream.
    auto* plain = new NiStream();
    NiMemStream again(bytes.data(), static_cast<unsigned int>(bytes.size()));
    ASSERT_TRUE(plain->BackgroundLoadBegin(&again));
    ASSERT_TRUE(plain->BackgroundLoadWaitUntilPaused());
    delete plain;
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}

} // namespace
