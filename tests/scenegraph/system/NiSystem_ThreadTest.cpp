// Scene-graph threads: a thread starts when resumed, suspends itself and goes
// on when resumed again, and is never left running by its destruction.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "NiTestSupport.h"
#include "scenegraph/system/NiSystem_Thread.h"

namespace
{

// Records its steps; between the two it suspends its own thread.
class TwoSteps : public NiThreadProcedure
{
public:
    unsigned int ThreadProcedure(void* argument) override
    {
        steps.push_back("first");
        ranOn = std::this_thread::get_id();
        suspendAnswer = thread->Suspend();
        steps.push_back("second");
        return *static_cast<unsigned int*>(argument);
    }

    NiThread* thread = nullptr;
    std::vector<std::string> steps;
    std::thread::id ranOn;
    int suspendAnswer = -2;
};

class NiThreadTest : public NiStartup
{
};

TEST_F(NiThreadTest, ASuspendedThreadResumes)
{
    TwoSteps procedure;
    unsigned int answer = 42;
    NiThread* thread = NiThread::Create(&procedure, &answer);
    ASSERT_NE(thread, nullptr);
    procedure.thread = thread;
    // Made suspended: nothing runs before the first resume.
    EXPECT_EQ(thread->GetStatus(), NiThread::SUSPENDED);
    EXPECT_TRUE(procedure.steps.empty());
    // Only the thread itself may suspend it.
    EXPECT_EQ(thread->Suspend(), -1);

    EXPECT_EQ(thread->Resume(), 1);
    EXPECT_TRUE(thread->WaitUntilSuspended());
    EXPECT_EQ(thread->GetStatus(), NiThread::SUSPENDED);
    EXPECT_EQ(procedure.steps, (std::vector<std::string>{"first"}));
    EXPECT_NE(procedure.ranOn, std::this_thread::get_id());

    EXPECT_EQ(thread->Resume(), 1);
    EXPECT_TRUE(thread->WaitForCompletion());
    EXPECT_EQ(thread->GetStatus(), NiThread::COMPLETE);
    EXPECT_EQ(procedure.steps, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(procedure.suspendAnswer, 0);
    EXPECT_EQ(thread->GetReturnValue(), 42u);
    // Resuming a thread that is not suspended changes nothing.
    EXPECT_EQ(thread->Resume(), 0);
    delete thread;
}

TEST_F(NiThreadTest, DestructionEndsTheThreadFirst)
{
    // Never resumed: the procedure never runs.
    TwoSteps idle;
    unsigned int answer = 1;
    NiThread* never = NiThread::Create(&idle, &answer);
    ASSERT_NE(never, nullptr);
    EXPECT_FALSE(never->WaitForCompletion()) << "a thread never started would never end";
    delete never;
    EXPECT_TRUE(idle.steps.empty());

    // Suspended halfway: it runs to its end before the object is gone, so
    // the procedure it uses may go right after.
    TwoSteps halfway;
    NiThread* thread = NiThread::Create(&halfway, &answer);
    ASSERT_NE(thread, nullptr);
    halfway.thread = thread;
    thread->Resume();
    ASSERT_TRUE(thread->WaitUntilSuspended());
    delete thread;
    EXPECT_EQ(halfway.steps, (std::vector<std::string>{"first", "second"}));

    EXPECT_EQ(NiThread::Create(nullptr), nullptr);
}

} // namespace
