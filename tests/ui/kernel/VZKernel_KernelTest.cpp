#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/events/VZEvents_Facade.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/loader/VZLoader_ImportStream.h"
#include "VZTestHeap.h"
#include "VZTestTraverse.h"

using namespace Vuzor;

namespace
{

struct SNote
{
    CKernel::ENotifyType type;
    CPresentation* presentation;
    bool operator==(const SNote&) const = default;
};

class Kernel : public VZTest::CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        kernel = new CKernel();
        for (int type = CKernel::NOTIFY_CREATED; type < CKernel::NOTIFY_LISTS; ++type)
        {
            kernel->Register(static_cast<CKernel::ENotifyType>(type), &Record, this, 0);
        }
        listener.handler = &Heard;
        listener.user = this;
    }
    void ReleaseAll() override
    {
        delete kernel;
        kernel = nullptr;
    }
    static void Record(CKernel::ENotifyType type, CPresentation* p, void* self)
    {
        auto* k = static_cast<Kernel*>(self);
        k->notes.push_back({type, p});
        if (type == CKernel::NOTIFY_FOCUS_PUSHED)
        {
            k->timesSeen.push_back(k->kernel->GetTime());
        }
    }
    // Records "<presentation id>:<event name>" for every event a
    // presentation's listeners see.
    static bool Heard(void* const& id, void* self, long presentationId)
    {
        auto* k = static_cast<Kernel*>(self);
        k->heard.push_back(std::to_string(presentationId) + ":" +
                           CEventFacade::GetEventName(*k->kernel->GetElement(id)).c_str());
        return false;
    }
    CPresentation* Listening(const char* name)
    {
        CPresentation* p = kernel->CreatePresentation(name);
        p->GetEventRegistrar()->Register(ID_NONE, CEventRegistrar::GLOBAL_EVENT, &listener,
                                         static_cast<long>(p->GetID()));
        return p;
    }
    std::vector<SNote> Take()
    {
        std::vector<SNote> out;
        out.swap(notes);
        return out;
    }

    CKernel* kernel = nullptr;
    std::vector<SNote> notes;
    std::vector<long> timesSeen;
    std::vector<std::string> heard;
    CHandleEventTriggers listener;
};

// An importer that notes when it runs and answers what it is told.
class CRecordingImporter : public CImportStream
{
public:
    CRecordingImporter(std::vector<SNote>& notes, bool answer) : m_Notes(notes), m_Answer(answer) {}
    bool Import(const char*, IPresentation&) override { return false; }
    bool Import(IStream*, IPresentation& presentation) override
    {
        // Type 0 marks the import itself among the notifications.
        m_Notes.push_back({static_cast<CKernel::ENotifyType>(0), static_cast<CPresentation*>(&presentation)});
        return m_Answer;
    }
    TString GetImportExtensions() override { return "test"; }

private:
    std::vector<SNote>& m_Notes;
    bool m_Answer;
};

TEST_F(Kernel, StreamingWrapsTheImportInBeginAndEndAndPassesItsResultOn)
{
    CPresentation* p = kernel->CreatePresentation("streamed");
    Take();
    const CKernel::ENotifyType imported = static_cast<CKernel::ENotifyType>(0);
    const std::vector<SNote> expected = {
        {CKernel::NOTIFY_STREAM_BEGIN, p}, {imported, p}, {CKernel::NOTIFY_STREAM_END, p}};
    for (const bool answer : {true, false})
    {
        CRecordingImporter importer(notes, answer);
        EXPECT_EQ(kernel->StreamPresentation(nullptr, &importer, p), answer);
        EXPECT_EQ(Take(), expected) << answer;
    }
    // Without an importer nothing is read, and the end is still sent.
    EXPECT_FALSE(kernel->StreamPresentation(nullptr, nullptr, p));
    const std::vector<SNote> bare = {{CKernel::NOTIFY_STREAM_BEGIN, p}, {CKernel::NOTIFY_STREAM_END, p}};
    EXPECT_EQ(Take(), bare);
}

TEST_F(Kernel, NotificationOrderOfFocusApplyAndLifetime)
{
    CPresentation* a = kernel->CreatePresentation("a");
    CPresentation* b = kernel->CreatePresentation("b");
    EXPECT_EQ(Take(), (std::vector<SNote>{{CKernel::NOTIFY_CREATED, a}, {CKernel::NOTIFY_CREATED, b}}));

    kernel->PushFocus(a);
    kernel->PushFocus(b);
    kernel->PopFocus();
    EXPECT_EQ(kernel->GetFocus(), a);
    kernel->PopFocus();
    kernel->PopFocus(); // empty: nothing
    EXPECT_EQ(Take(), (std::vector<SNote>{{CKernel::NOTIFY_FOCUS_PUSHED, a},
                                          {CKernel::NOTIFY_FOCUS_PUSHED, b},
                                          {CKernel::NOTIFY_FOCUS_POPPED, b},
                                          {CKernel::NOTIFY_FOCUS_POPPED, a}}));

    kernel->Apply(nullptr);
    EXPECT_EQ(Take(), (std::vector<SNote>{{CKernel::NOTIFY_APPLY_BEGIN, nullptr},
                                          {CKernel::NOTIFY_APPLY, a},
                                          {CKernel::NOTIFY_FOCUS_PUSHED, a},
                                          {CKernel::NOTIFY_FOCUS_POPPED, a},
                                          {CKernel::NOTIFY_APPLY, b},
                                          {CKernel::NOTIFY_FOCUS_PUSHED, b},
                                          {CKernel::NOTIFY_FOCUS_POPPED, b},
                                          {CKernel::NOTIFY_APPLY_END, nullptr}}));

    kernel->ActivatePresentation(a, true);
    EXPECT_TRUE(a->IsActive());
    kernel->DeletePresentation(nullptr);
    kernel->DeletePresentation(a);
    EXPECT_EQ(Take(), (std::vector<SNote>{{CKernel::NOTIFY_ACTIVATED, a},
                                          {CKernel::NOTIFY_FOCUS_PUSHED, a},
                                          {CKernel::NOTIFY_DELETED, a},
                                          {CKernel::NOTIFY_FOCUS_POPPED, a}}));
    kernel->DeletePresentation(b);
    Take();
    kernel->Apply(nullptr); // no presentations: no notification at all
    EXPECT_TRUE(Take().empty());

    // Registered twice: called twice; one Unregister removes one.
    kernel->Register(CKernel::NOTIFY_APPLY_BEGIN, &Record, this, 0);
    kernel->CreatePresentation("c");
    Take();
    kernel->Apply(nullptr);
    EXPECT_EQ(Take().front(), (SNote{CKernel::NOTIFY_APPLY_BEGIN, nullptr}));
    kernel->Unregister(CKernel::NOTIFY_APPLY_BEGIN, &Record, this, 7); // other priority: nothing
    kernel->Unregister(CKernel::NOTIFY_APPLY_BEGIN, &Record, this, 0);
    kernel->Apply(nullptr);
    const auto after = Take();
    EXPECT_EQ(std::count(after.begin(), after.end(), SNote{CKernel::NOTIFY_APPLY_BEGIN, nullptr}), 1);
}

// A presentation deleted while a push of it stands: the push keeps its
// place, naming nothing, so that the pop that ends it stays paired with it
// and the focus below comes back after it. Deleting it once more does
// nothing.
TEST_F(Kernel, ADeletedPresentationLeavesItsPushesAsEmptyPlaces)
{
    CPresentation* a = kernel->CreatePresentation("a");
    CPresentation* b = kernel->CreatePresentation("b");
    kernel->PushFocus(a);
    kernel->PushFocus(b);
    kernel->PushFocus(b);
    Take();
    kernel->DeletePresentation(b);
    EXPECT_EQ(Take(), (std::vector<SNote>{{CKernel::NOTIFY_FOCUS_PUSHED, b},
                                          {CKernel::NOTIFY_DELETED, b},
                                          {CKernel::NOTIFY_FOCUS_POPPED, b}}));
    EXPECT_EQ(kernel->GetFocus(), nullptr);
    EXPECT_EQ(kernel->GetFocusBelowTop(), nullptr);
    kernel->DeletePresentation(b);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(kernel->GetPresentations().Count(), 1u);
    kernel->PopFocus();
    EXPECT_EQ(kernel->GetFocus(), nullptr);
    kernel->PopFocus();
    EXPECT_EQ(kernel->GetFocus(), a);
    kernel->PopFocus();
    EXPECT_EQ(kernel->GetFocus(), nullptr);
    EXPECT_EQ(Take(), (std::vector<SNote>{{CKernel::NOTIFY_FOCUS_POPPED, nullptr},
                                          {CKernel::NOTIFY_FOCUS_POPPED, nullptr},
                                          {CKernel::NOTIFY_FOCUS_POPPED, a}}));
}

TEST_F(Kernel, TimesAreReusedWhenTheTimeListIsShorter)
{
    CPresentation* p[4] = {kernel->CreatePresentation("1"), kernel->CreatePresentation("2"),
                           kernel->CreatePresentation("3"), nullptr};
    const long shortTimes[] = {500, -1};
    kernel->Update(shortTimes, p);
    EXPECT_EQ(timesSeen, (std::vector<long>{500, 500, 500}));
    timesSeen.clear();
    const long times[] = {10, 20, 30, -1};
    kernel->Update(times, nullptr);
    EXPECT_EQ(timesSeen, (std::vector<long>{10, 20, 30}));
    timesSeen.clear();
    kernel->Update(nullptr, p);
    EXPECT_EQ(timesSeen, (std::vector<long>{30, 30, 30}));
}

// Scripts work on the kernel's frame from its own events: a listener of
// the first presentation deletes the second one, or destroys the kernel's
// "onUpdate" event it hears. The update goes on as if neither was asked:
// the third presentation keeps the third time, and every presentation
// left hears "onUpdate" in this and every later update.
TEST_F(Kernel, AListenerDeletesAPresentationOrTheUpdateEventDuringTheUpdate)
{
    struct SListener
    {
        CKernel* kernel;
        CPresentation* doomed = nullptr; // deleted by a's listener
        bool destroyEvent = false;       // a's listener destroys the event it hears
        std::vector<std::string> heard;  // "<name>@<time>"
        static bool Heard(void* const& id, void* self, long presentation)
        {
            auto* l = static_cast<SListener*>(self);
            CKernel& k = *l->kernel;
            CPresentation* p = reinterpret_cast<CPresentation*>(presentation);
            if (CEventFacade::GetEventName(*k.GetElement(id)) != "onUpdate")
            {
                return false;
            }
            l->heard.push_back(std::string(p->GetName()) + "@" + std::to_string(k.GetTime()));
            if (std::string(p->GetName()) == "a")
            {
                k.DeletePresentation(l->doomed);
                if (l->destroyEvent)
                {
                    k.DestroyEvent(id);
                }
            }
            return false;
        }
    };
    const struct
    {
        const char* what;
        bool deleteB;
        bool destroyEvent;
        std::vector<std::string> heard; // in two updates
    } cases[] = {
        {"b deleted", true, false, {"a@10", "c@30", "a@10", "c@20"}},
        {"the event destroyed", false, true, {"a@10", "b@20", "c@30", "a@10", "b@20", "c@30"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SListener watcher{kernel, nullptr, c.destroyEvent, {}};
        CHandleEventTriggers record;
        record.handler = &SListener::Heard;
        record.user = &watcher;
        CPresentation* p[3] = {};
        const char* names[] = {"a", "b", "c"};
        for (int n = 0; n < 3; ++n)
        {
            p[n] = kernel->CreatePresentation(names[n]);
            p[n]->GetEventRegistrar()->Register(ID_NONE, CEventRegistrar::GLOBAL_EVENT, &record,
                                                reinterpret_cast<long>(p[n]));
        }
        watcher.doomed = c.deleteB ? p[1] : nullptr;
        const long times[] = {10, 20, 30, -1};
        kernel->Update(times, nullptr);
        watcher.doomed = nullptr;
        kernel->Update(times, nullptr);
        EXPECT_EQ(watcher.heard, c.heard);
        EXPECT_TRUE(kernel->HasElement(kernel->GetUpdateEventID()));
        while (kernel->GetPresentations().Count() != 0)
        {
            kernel->DeletePresentation(kernel->GetPresentations()[0]);
        }
    }
}

// A steady scene costs the runtime's heap nothing per frame: once the
// first frames have sized what is kept between them, the update and the
// traversal of the active elements (observed, and walking a copy of the
// list that scripts cannot move) request no block. A traversal run again
// from inside one, as a host may, still visits the whole list, and one that
// a script deletes the presentation from ends before the presentation goes.
TEST_F(Kernel, ASteadySceneAllocatesNothingPerFrame)
{
    struct SVisits
    {
        CKernel* kernel;
        CPresentation* p;
        int visits = 0;
        int nested = 0;      // traversals to run from the next visit
        bool doomed = false; // the next visit deletes the presentation
        static void Visit(ETraverseType, CElement&, void* self)
        {
            auto* v = static_cast<SVisits*>(self);
            ++v->visits;
            if (v->nested > 0)
            {
                --v->nested;
                v->p->Apply(*v->kernel->GetElementTraverser());
            }
            if (v->doomed)
            {
                v->doomed = false;
                v->kernel->DeletePresentation(v->p);
            }
        }
    };
    CPresentation* p = kernel->CreatePresentation("steady");
    void* root = p->CreateElement("scene", static_cast<CAttributeMap*>(nullptr));
    p->SetRoot(root);
    for (int n = 0; n < 20; ++n)
    {
        void* group = p->CreateElement("group", static_cast<CAttributeMap*>(nullptr));
        p->Attach(group, root);
        p->Attach(p->CreateElement("group", static_cast<CAttributeMap*>(nullptr)), group);
    }
    p->GetSceneGraph()->GetSceneMessenger().SetGlobalTime(0);
    p->GetSceneGraph()->Update();
    ASSERT_EQ(p->GetSceneGraph()->GetSceneMessenger().GetActiveCount(), 41u);
    kernel->ActivatePresentation(p, true);

    SVisits watch{kernel, p};
    VZTest::CTraverseWatch groups(*kernel->GetElementTraverser(), TRAVERSE_0, "group", &SVisits::Visit,
                                  &watch);
    const auto frames = [&](int count)
    {
        for (int n = 0; n < count; ++n)
        {
            const long times[] = {16L * (n + 1), -1};
            kernel->Update(times, nullptr);
            kernel->Apply(nullptr);
        }
    };
    frames(2);
    heap.requests.clear();
    watch.visits = 0;
    frames(3);
    EXPECT_EQ(watch.visits, 3 * 40);
    std::vector<std::string> requested;
    for (const VZTest::SRequest& r : heap.requests)
    {
        requested.push_back(r.type + "@" + r.function + ":" + std::to_string(r.line));
    }
    EXPECT_EQ(requested, std::vector<std::string>{});

    watch.visits = 0;
    watch.nested = 1;
    frames(1);
    EXPECT_EQ(watch.visits, 2 * 40) << "the nested traversal walks the whole list too";

    // A host that traverses the presentation itself, outside the kernel's
    // apply: a visit deletes the presentation, which waits until the last
    // pass over the list is done.
    watch.visits = 0;
    watch.doomed = true;
    p->Apply(*kernel->GetElementTraverser());
    EXPECT_EQ(watch.visits, 40);
    EXPECT_EQ(kernel->GetPresentations().Count(), 0u);
}

TEST_F(Kernel, GlobalEventsRunEverywhereAndAreDestroyedAfterTheLast)
{
    CPresentation* a = Listening("a");
    CPresentation* b = Listening("b");
    const std::string A = std::to_string(a->GetID()), B = std::to_string(b->GetID());
    void* g = kernel->CreateEvent(ID_NONE, "go", nullptr, CKernel::KERNEL_PRESENTATION_ID);
    void* kept = kernel->CreateEvent(ID_NONE, "kept", nullptr, CKernel::KERNEL_PRESENTATION_ID);
    CEventFacade::SetAutoDelete(*kernel->GetElement(kept), false);
    kernel->FireEvent(g);
    kernel->FireEvent(g); // queued twice: destroyed once
    kernel->FireEvent(kept);
    kernel->Update(nullptr, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{A + ":go", A + ":go", A + ":kept", A + ":onUpdate", B + ":go",
                                               B + ":go", B + ":kept", B + ":onUpdate"}));
    EXPECT_FALSE(kernel->HasElement(g));
    EXPECT_TRUE(kernel->HasElement(kept));
    EXPECT_TRUE(kernel->HasElement(kernel->GetUpdateEventID()));
    EXPECT_EQ(heap.badFrees, 0);

    heard.clear();
    kernel->Update(nullptr, nullptr); // not fired again: nobody sees it
    EXPECT_EQ(heard, (std::vector<std::string>{A + ":onUpdate", B + ":onUpdate"}));
    kernel->DestroyEvent(kept);
}

TEST_F(Kernel, TargetedEventsGoToTheTargetsPresentationOnly)
{
    CPresentation* a = Listening("a");
    CPresentation* b = Listening("b");
    void* node = b->CreateElement("node", nullptr);
    void* e = kernel->CreateEvent(node, "hit", nullptr, CKernel::KERNEL_PRESENTATION_ID);
    kernel->FireEvent(e);
    kernel->Update(nullptr, nullptr);
    const std::string A = std::to_string(a->GetID()), B = std::to_string(b->GetID());
    EXPECT_EQ(heard, (std::vector<std::string>{A + ":onUpdate", B + ":hit", B + ":onUpdate"}));
    EXPECT_FALSE(kernel->HasElement(e));

    // A target outside every presentation: neither fired nor destroyed.
    void* stray = kernel->GetElementHub()->CreateElement("node", 4242)->GetID();
    void* lost = kernel->CreateEvent(stray, "lost", nullptr, CKernel::KERNEL_PRESENTATION_ID);
    kernel->FireEvent(lost);
    heard.clear();
    kernel->Update(nullptr, nullptr);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(kernel->HasElement(lost));
}

TEST_F(Kernel, ImmediateProcessingOfOneEventReachesEveryPresentation)
{
    CPresentation* a = Listening("a");
    CPresentation* b = Listening("b");
    const std::string A = std::to_string(a->GetID()), B = std::to_string(b->GetID());
    void* e = kernel->CreateEvent(ID_NONE, "now", nullptr, CKernel::KERNEL_PRESENTATION_ID);
    kernel->ProcessEvent(e);
    EXPECT_EQ(heard, (std::vector<std::string>{A + ":now", B + ":now"}));
    EXPECT_FALSE(kernel->HasElement(e)); // destroyed after the last
    EXPECT_EQ(heap.badFrees, 0);

    heard.clear();
    kernel->ProcessEvent(ID_NONE, "reset", nullptr); // one event each, each destroyed
    EXPECT_EQ(heard, (std::vector<std::string>{A + ":reset", B + ":reset"}));
    heard.clear();
    kernel->ProcessEvent(ID_NONE, "reset", b);
    EXPECT_EQ(heard, (std::vector<std::string>{B + ":reset"}));
}

// Clearing destroys, each time, the element lowest in memory among those
// the presentation still has, also one a destruction trigger makes
// meanwhile; the order of the ids (which is not that of the addresses once
// the heap gives a freed block again) plays no part.
TEST_F(Kernel, ClearDestroysTheElementLowestInMemoryFirst)
{
    heap.reuseFreed = true;
    CPresentation* p = kernel->CreatePresentation("p");
    std::vector<void*> made;
    for (int n = 0; n < 6; ++n)
    {
        made.push_back(p->CreateElement("group", nullptr));
    }
    for (int n = 0; n < 3; ++n)
    {
        kernel->GetElementHub()->DestroyElement(made[static_cast<std::size_t>(n)]);
    }
    for (int n = 0; n < 3; ++n)
    {
        p->CreateElement("group", nullptr);
    }
    std::vector<const CElement*> byId;
    for (void* id : p->GetElementIDs())
    {
        byId.push_back(kernel->GetElement(id));
    }
    ASSERT_FALSE(std::is_sorted(byId.begin(), byId.end(), std::less<const CElement*>()))
        << "the ids happen to follow the addresses";

    struct SWatch
    {
        CPresentation* p;
        CElementHub* hub;
        int destroyed = 0;
        int outOfOrder = 0;
        bool madeOne = false;
    } watch{p, kernel->GetElementHub()};
    CElementCreationTriggers record;
    record.m_pfnDestroy = [](CElement& element, void* user)
    {
        auto* w = static_cast<SWatch*>(user);
        ++w->destroyed;
        // The presentation's own trigger, registered first, has dropped it.
        for (void* id : w->p->GetElementIDs())
        {
            if (std::less<const CElement*>()(w->hub->GetElement(id), &element))
            {
                ++w->outOfOrder;
            }
        }
        if (!w->madeOne)
        {
            w->madeOne = true;
            w->p->CreateElement("text", nullptr);
        }
    };
    record.m_pUserData = &watch;
    kernel->GetElementHub()->RegisterTrigger(ID_EMPTY_KEY, &record);
    p->Clear();
    kernel->GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, &record);
    EXPECT_TRUE(p->GetElementIDs().empty());
    EXPECT_EQ(watch.destroyed, 7);
    EXPECT_EQ(watch.outOfOrder, 0);
}

TEST_F(Kernel, PresentationIdsElementSetsAndDataTable)
{
    CPresentation* p = kernel->CreatePresentation("p");
    CPresentation* q = kernel->CreatePresentation(nullptr);
    EXPECT_EQ(q->GetID(), p->GetID() + 1);
    EXPECT_STREQ(q->GetName(), "");
    EXPECT_STREQ(p->ToString(), "Presentation");

    void* root = p->CreateElement("node", nullptr);
    void* child = p->CreateElement(TYPE_MODEL, nullptr);
    p->Attach(child, root);
    EXPECT_EQ(kernel->GetElement(child)->GetPresentationID(), p->GetID());
    EXPECT_EQ(p->GetElementIDs().size(), 2u);
    EXPECT_TRUE(q->GetElementIDs().empty());
    EXPECT_EQ(p->GetParent(root), ID_NONE);
    EXPECT_EQ(p->GetParent(child), root);
    kernel->GetElementHub()->DestroyElement(child);
    EXPECT_EQ(p->GetElementIDs().size(), 1u);

    void* kernelEvent = kernel->CreateEvent(ID_NONE, "x", nullptr, CKernel::KERNEL_PRESENTATION_ID);
    p->Clear();
    EXPECT_TRUE(p->GetElementIDs().empty());
    EXPECT_TRUE(kernel->HasElement(kernelEvent));
    kernel->DestroyEvent(kernelEvent);

    struct SData : CPresentation::IData
    {
        std::uint32_t key;
        explicit SData(std::uint32_t k) : key(k) {}
        std::uint32_t GetType() const override { return key; }
    };
    // Two keys with one home slot sit side by side; a full table refuses.
    SData first(0x80000000u + 31 * 5 + 7), second(0x80000000u + 31 * 9 + 7);
    ASSERT_EQ(first.key % 31, second.key % 31);
    p->AddData(&first);
    p->AddData(&second);
    EXPECT_EQ(p->GetData(first.key), &first);
    EXPECT_EQ(p->GetData(second.key), &second);
    std::vector<SData> more;
    more.reserve(40);
    for (std::uint32_t n = 0; n < 30; ++n)
    {
        more.emplace_back(0x90000000u + n);
        p->AddData(&more.back());
    }
    EXPECT_EQ(p->GetData(more[28].key), &more[28]);
    EXPECT_EQ(p->GetData(more[29].key), nullptr); // the 32nd did not fit
    p->RemoveData(first.key);
    p->RemoveData(second.key);
    for (SData& d : more)
    {
        p->RemoveData(d.key);
    }
    EXPECT_EQ(p->GetData(second.key), nullptr);
}

} // namespace

namespace
{

class LightweightVector : public VZTest::CHeapFixture
{
};

TEST_F(LightweightVector, StaysNullTerminatedGrowsByDoublingAndRemovesInOrder)
{
    int items[25];
    {
        CLightweightVector<int*> v;
        EXPECT_EQ(v.GetCapacity(), 10u);
        for (int n = 0; n < 25; ++n)
        {
            ASSERT_TRUE(v.Append(&items[n]));
            EXPECT_LT(v.Count(), v.GetCapacity());
            EXPECT_EQ(v.Data()[v.Count()], nullptr) << n;
        }
        EXPECT_EQ(v.GetCapacity(), 40u); // 10, 20, 40
        v.RemoveAt(0);
        v.RemoveAt(10);
        v.RemoveAt(99); // out of range: nothing
        ASSERT_EQ(v.Count(), 23u);
        EXPECT_EQ(v[0], &items[1]);
        EXPECT_EQ(v[10], &items[12]);
        EXPECT_EQ(v.Data()[23], nullptr);
        v.Capacity(5); // never shrinks below what it holds
        EXPECT_EQ(v.GetCapacity(), 40u);
        EXPECT_EQ(v[22], &items[24]);

        // An exhausted pool keeps the old buffer and refuses the item.
        heap.failAfter = 0;
        for (int n = 0; n < 16; ++n)
        {
            v.Append(&items[0]);
        }
        EXPECT_EQ(v.Count(), 39u);
        EXPECT_EQ(v.GetCapacity(), 40u);
        EXPECT_FALSE(v.Append(&items[0]));
        heap.failAfter = -1;
        EXPECT_EQ(v.Data()[39], nullptr);
    }
}

#ifdef QUORVEL_CHECKED_WALKS
// The checked build's walk guard: an item appended from inside a walk over
// the vector (room left, so nothing moves) stops the program, naming it; a
// walk that removes by index and leaves goes on.
using LightweightVectorDeathTest = LightweightVector;

TEST_F(LightweightVectorDeathTest, AnAppendUnderAWalkStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CLightweightVector<int> v;
    ASSERT_TRUE(v.Append(1));
    ASSERT_TRUE(v.Append(2));
    for (int& item : v)
    {
        if (item == 1)
        {
            v.RemoveAt(0);
            break;
        }
    }
    ASSERT_EQ(v.Count(), 1u);
    EXPECT_EQ(v[0], 2);
    EXPECT_DEATH(
        {
            for (int item : v)
            {
                if (item == 2)
                {
                    v.Append(3);
                }
            }
        },
        "Vuzor::CLightweightVector<int> at 0x[0-9a-f]+ changed during a walk over it");
}
#endif

} // namespace
