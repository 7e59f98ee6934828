/*
 * Runs one pass over an archive, reading or writing, from construction to close(). While writing,
 * the pass collects the section of each registered address and hands out object ids on request;
 * finalizeSave joins the two by address so that the writer can patch the section words. While
 * reading, it queues references and handles by object id, and finalizeLoad resolves them once the
 * values are in place, then makes the post-load calls. The first failure sets m_failed, and
 * close() then skips the finalising step. The kScribeImp functions at the end build the engine's
 * value types from smaller sections.
 */
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/ScribeSystem/kScribeSystem_Binary.h"
#include "engine/ScribeSystem/kScribeSystem_Text.h"
#include "platform/Log/plLog_Channel.h"

// A failed load names the path in its own message, so m_namePath is set only after a load that
// worked; flagFailure then adds the path after the first later failure.
kScribe::kScribe(const kTokenPath& path, keScribeMode mode, bool swapBytes) : m_path(path)
{
    createArchive(mode, swapBytes);
    if (m_reader && !m_reader->load(path))
        flagFailure(kString("Failed to load archive: ") + path.asString('\\'));
    else if (m_reader)
        m_namePath = true;
}

// Reads from memory. A write mode creates no archive, so m_reader stays null and the failure below
// is flagged.
kScribe::kScribe(std::int32_t size, const void* data, keScribeMode mode)
{
    if (mode == BINARY_READ || mode == TEXT_READ)
        createArchive(mode, false);
    if (!m_reader || !m_reader->loadBuffer(size, data))
    {
        // createArchive may have flagged this same failure already.
        if (!m_failed)
            flagFailure("Failed to create archive.");
    }
}

// Writes to memory: m_path stays empty, which makes finalizeSave keep the bytes in m_savedBytes
// instead of saving a file.
kScribe::kScribe(keScribeMode mode, bool swapBytes)
{
    if (mode == BINARY_WRITE || mode == TEXT_WRITE)
        createArchive(mode, swapBytes);
    else if (!m_failed)
        flagFailure("Failed to create archive.");
}

kScribe::~kScribe() { close(); }

namespace
{
// Room for one more item in one of the pass's own lists, which grow by
// doubling: a pass adds an item per object, and every growth copies the list.
template <class A>
bool roomForOne(A& list)
{
    // The added 64 gets an empty list started: capacities run 0, 64, 192, 448.
    return list.getCount() < list.getCapacity() || list.reserve(list.getCapacity() * 2 + 64);
}
} // namespace

// The archive object comes from the heap reported for the scribe itself. When the allocation gives
// null, or the mode matches no case, m_archive stays null and the test after the switch flags it.
void kScribe::createArchive(keScribeMode mode, bool swapBytes)
{
    kABCHeap& heap = *kMemorySystem::get().whatHeap(this);
    switch (mode)
    {
    case BINARY_READ:
        // The three pointers name one object. m_binaryReader keeps the concrete final class, so
        // that calls through it need no virtual dispatch.
        if (kBinaryArchiveReader* reader = new (heap) kBinaryArchiveReader())
            m_archive = m_reader = m_binaryReader = reader;
        break;
    case BINARY_WRITE:
        if (kBinaryArchiveWriter* writer = new (heap) kBinaryArchiveWriter(0, swapBytes))
            m_archive = m_writer = writer;
        break;
    case TEXT_READ:
        if (kTextArchiveReader* reader = new (heap) kTextArchiveReader())
            m_archive = m_reader = m_textReader = reader;
        break;
    case TEXT_WRITE:
        if (kTextArchiveWriter* writer = new (heap) kTextArchiveWriter())
            m_archive = m_writer = writer;
        break;
    }
    if (!m_archive)
        flagFailure("Failed to create archive.");
}

// Does its work once; the destructor calls it again without effect. Errors of the finalising step
// appear only here, so a caller that wants to see them closes the scribe before destroying it.
void kScribe::close()
{
    if (m_closed)
        return;
    // A failed pass is not finalised: no file is saved, no reference patched and no post-load call
    // made.
    if (!m_failed)
    {
        if (m_writer)
            finalizeSave();
        else if (m_reader)
            finalizeLoad();
    }
    // The one delete for all the archive pointers; the others are aliases and are only cleared.
    delete m_archive;
    m_archive = nullptr;
    m_loadTypeToken = kToken();
    m_loadFactory = nullptr;
    m_loadCreate = nullptr;
    m_loadHeap = nullptr;
    m_loadHeaderLength = 0;
    m_loadOwnerKey = nullptr;
    m_loadOwnerKind = -1;
    m_reader = nullptr;
    m_binaryReader = nullptr;
    m_textReader = nullptr;
    m_writer = nullptr;
    m_closed = true;
}

void kScribe::printErrorMessages(std::int32_t from)
{
    // Starts at the later of from and the messages already printed. With 5 messages, 2 of them
    // printed, and from 3, it prints indices 3 and 4 and then counts all 5 as printed.
    for (std::int32_t i = from > m_printedErrorMessages ? from : m_printedErrorMessages;
         i < m_errorMessages.getCount(); ++i)
        pl::logLine(pl::LogLevel::Error, "ScribeSystem", "%s\n", m_errorMessages[i].c_str());
    m_printedErrorMessages = m_errorMessages.getCount();
}

void kScribe::flagFailure(const kString& message)
{
    // Taken before m_failed is set, otherwise the path message below would never be added.
    const bool first = !m_failed;
    m_failed = true;
    // Makes every later one-step read fail its range check. The position stays, so where() can
    // still tell the place in messages that follow.
    if (m_binaryReader)
        m_binaryReader->halt();
    m_errorMessages.add(message);
    // Which file failed is said once, in a message of its own after the
    // first, so that every message keeps its own text.
    if (first && m_namePath)
        m_errorMessages.add(kString("In archive: ") + m_path.asString('\\'));
}

// Answers true without looking when writing or after a failure, so false means that this call
// flagged the failure. It runs after the transform has been read, hence "before" in the message.
bool kScribe::checkFinite(const char* name, const kTransform& t)
{
    if (!m_reader || m_failed)
        return true;
    const float values[8] = {t.x, t.y, t.z, t.scale, t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w};
    for (const float v : values)
        if (!std::isfinite(v))
        {
            flagFailure(kString("Transform \"") + name + "\" is not finite before " + m_reader->where());
            return false;
        }
    return true;
}

// The place is the next message's (openFailed, openForLoad).
void kScribe::missingTagFailure(const char* name)
{
    flagFailure(kString("Cannot open section :") + name);
}

// Compares two counts that a record stores separately and that must agree. Like checkFinite it
// tests only while reading and unfailed, so an earlier error is not followed by a misleading
// mismatch.
bool kScribe::checkSameCount(const char* record, const char* first, std::int32_t firstCount, const char* second,
                             std::int32_t secondCount)
{
    if (!m_reader || m_failed || firstCount == secondCount)
        return true;
    kString message;
    message.printf("%s: %d %s but %d %s before %s", record, firstCount, first, secondCount, second,
                   m_reader->where().c_str());
    flagFailure(message);
    return false;
}

void kScribe::objectInstantiateFailure(const kString& type, const kString& pool)
{
    flagFailure(kString("Failed to instantiate type: ") + type + " from pool: " + pool);
}

// The same address may be registered more than once, as an object and its first member share one;
// finalizeSave picks the first registration.
void kScribe::registerSection(const void* address, std::int32_t section)
{
    if (!address)
        return;
    if (!roomForOne(m_sections))
    {
        flagFailure("Out of memory while writing the archive.");
        return;
    }
    m_sections.add(ktPair<const void*, std::int32_t>(address, section));
}

// Ids are given in the order they are first asked for: the first address gets 1, the next 2, and a
// repeated address its old id. 0 stands for a null reference, and is also the answer when memory
// runs out.
std::int32_t kScribe::getObjectOid(const void* address)
{
    if (!address)
        return 0;
    const auto it = m_objectIds.find(address);
    if (it != m_objectIds.end())
        return it->data();
    const std::int32_t oid = static_cast<std::int32_t>(m_objectIds.getCount()) + 1;
    if (m_objectIds.insert(address, oid) == m_objectIds.end())
    {
        flagFailure("Out of memory while writing the archive.");
        return 0;
    }
    return oid;
}

// Id 0 is settled at once. For any other id the address of the slot is queued, so the slot must
// not move before finalizeLoad writes to it.
void kScribe::registerReference(std::int32_t oid, void*& slot)
{
    if (oid == 0)
    {
        slot = nullptr;
        return;
    }
    queueReference(oid, &slot, nullptr, nullptr);
}

void kScribe::queueHandle(std::int32_t oid, void* handle, void (*make)(void*, const void*),
                          const void* typeKey, const kTypeInfo* type)
{
    // A negative kind means that kindOf has already flagged the failure, so nothing is queued or
    // reported here.
    const std::int32_t kind = kindOf(typeKey, type);
    if (kind >= 0 && !m_handles.add(tPendingHandle{handle, make, oid, kind}))
        outOfMemoryReading();
}

// Turns a pair of type key and type info into a small index. Pending references and loaded objects
// then compare as integers, and the types are looked at only when the indices differ.
std::int32_t kScribe::kindOf(const void* typeKey, const kTypeInfo* type)
{
    const std::int32_t kinds = m_kinds.getCount();
    for (std::int32_t i = 0; i < kinds; ++i)
        if (m_kinds[i].typeKey == typeKey && m_kinds[i].type == type)
            return i;
    if (!roomForOne(m_kinds))
    {
        outOfMemoryReading();
        return -1;
    }
    m_kinds.add(tKind{typeKey, type});
    // The count from before the add is the index of the new entry.
    return kinds;
}

void kScribe::outOfMemoryReading() { flagFailure("Out of memory while reading the archive."); }

// Writes the current revision, or reads the stored one and checks it against minimum ... current.
// With minimum 3 and current 5, a stored 4 is accepted with a message, and 2 or 6 fails the pass.
// The stored number is returned, so that the caller can read an older layout.
std::int32_t kScribe::readRevision(const char* className, std::int32_t current, std::int32_t minimum)
{
    if (m_failed)
        return -1;
    if (m_writer)
    {
        m_writer->writeRevision(className, current);
        return current;
    }
    if (!m_reader)
        return -1;
    const std::int32_t revision =
        m_binaryReader ? m_binaryReader->takeRevision() : m_reader->readRevision(className);
    // Must come before the range check: a truncated read also yields -1 and would be reported as
    // an incompatible revision.
    if (!checkReader())
        return -1;
    if (revision < minimum || revision > current)
    {
        // The first message names the class alone; the second gives the
        // revision met and the place in the file.
        flagFailure(kString("Incompatible revision for class: ") + className);
        // A text archive answers -1 for a class without its revision line,
        // and for a line that reads -1 too: the reader knows which it was.
        kString detail;
        if (m_textReader && !m_textReader->revisionLineRead())
            detail.printf("No revision line of class %s found before %s", className, m_reader->where().c_str());
        else
            detail.printf("Revision %d of class %s read before %s", revision, className,
                          m_reader->where().c_str());
        flagFailure(detail);
    }
    else if (revision != current)
        m_errorMessages.add(kString("Mismatched revision for class: ") + className);
    // Reached after an incompatible revision too, so the result alone does not show the failure.
    return revision;
}

// Passes the reader's error on once, however many callers meet it. The answer is always false, so
// that a caller can return it directly.
bool kScribe::reportReaderError()
{
    if (!m_readerErrorReported)
    {
        m_readerErrorReported = true;
        flagFailure(m_reader->getError());
    }
    return false;
}

// True means that the section is open. A reader error is tested first, since it explains the
// failure better than a missing section would.
bool kScribe::openFailed(const char* name, bool opened)
{
    if (!checkReader())
        return false;
    if (!opened)
    {
        missingTagFailure(name);
        flagFailure(kString("Section \"") + name + "\" expected at " + m_reader->where());
        return false;
    }
    return true;
}

bool kScribe::openForLoad(const char* name, std::int32_t& oid, kString& type, kString& pool)
{
    // The same call either way; the binary branch goes through the final class and avoids the
    // virtual call.
    const bool opened = m_binaryReader ? m_binaryReader->openSection(name, oid, type, pool)
                                       : m_reader->openSection(name, oid, type, pool);
    if (!checkReader())
        return false;
    if (!opened)
    {
        missingTagFailure(name);
        flagFailure(kString("Section \"") + name + "\" expected at " + m_reader->where());
        return false;
    }
    return true;
}

void kScribe::finalizeSave()
{
    if (m_writer->hasError())
    {
        flagFailure(m_writer->getError());
        return;
    }
    // Sorted by address, the first registration of each address first.
    using tSection = ktPair<const void*, std::int32_t>;
    const auto byAddress = [](const tSection& a, const tSection& b) {
        // Compared as integers, because < on pointers into unrelated objects has no specified
        // order.
        return reinterpret_cast<std::uintptr_t>(a.first) < reinterpret_cast<std::uintptr_t>(b.first);
    };
    // Stability matters: among equal addresses the first registered stays in front, and
    // lower_bound lands on it. With sections 0 and 4 both registered for one address, the object
    // id goes to section 0.
    std::stable_sort(m_sections.begin(), m_sections.end(), byAddress);
    kArchiveOidMap oidBySection;
    for (auto it = m_objectIds.begin(); it != m_objectIds.end(); ++it)
    {
        const tSection key(it->key(), 0);
        const tSection* section = std::lower_bound(m_sections.begin(), m_sections.end(), key, byAddress);
        // The address was referred to but never registered as a section, so no section receives
        // its id.
        if (section == m_sections.end() || section->first != it->key())
            continue;
        if (oidBySection.insert(section->second, it->data()) == oidBySection.end())
        {
            flagFailure("Out of memory while writing the archive.");
            return;
        }
    }
    m_writer->finalize(oidBySection);
    if (m_writer->hasError())
    {
        flagFailure(m_writer->getError());
        return;
    }
    // There is no file to save to. The bytes are copied because close() deletes the writer next.
    if (m_path.isEmpty())
    {
        m_savedBytes = m_writer->getBytes();
        // A differing count shows that the copy could not be allocated.
        if (m_savedBytes.getCount() != m_writer->getBytes().getCount())
            flagFailure("Out of memory while writing the archive.");
        return;
    }
    if (!m_writer->save(m_path))
        flagFailure(kString("Failed to save archive: ") + m_path.asString('\\'));
}

namespace
{
// The type itself counts as its own base; a null type derives from nothing.
bool derivesFrom(const kTypeInfo* type, const kTypeInfo* base)
{
    for (; type; type = type->getBase())
        if (type == base)
            return true;
    return false;
}
} // namespace

// Equal type keys fit even when the kinds differ. Otherwise both sides need type info, and the
// object's type must be the wanted one or derive from it: a reference to a base may point to a
// derived object, not the reverse.
bool kScribe::referenceFits(const tPendingReference& pending, const tLoadedObject& target)
{
    const tKind& want = m_kinds[pending.kind];
    const tKind& have = m_kinds[target.kind];
    if (have.typeKey == want.typeKey || (want.type && have.type && derivesFrom(have.type, want.type)))
        return true;
    kString message;
    message.printf("Reference to object id %d does not match the type of that object", pending.oid);
    flagFailure(message);
    return false;
}

// Works in a fixed order: references, then handles, then post-load calls, so that a post-load call
// finds every resolvable pointer in place.
void kScribe::finalizeLoad()
{
    // Sorted by id, the first registration of each id first. Saved archives
    // number their values 1, 2, 3 ... in the order they are read back (dense:
    // the value of id n is item n - 1); otherwise registrations that arrived
    // sorted are searched where they are, others in a sorted copy.
    const auto byOid = [](const tLoadedObject& a, const tLoadedObject& b) { return a.oid < b.oid; };
    const std::int32_t loaded = m_loadedObjects.getCount();
    const bool dense = m_loadedDense;
    bool sorted = true;
    // Stops at the first pair out of order; equal ids count as sorted.
    for (std::int32_t i = 1; i < loaded && sorted && !dense; ++i)
        sorted = !byOid(m_loadedObjects[i], m_loadedObjects[i - 1]);
    ktArray<tLoadedObject> copy;
    if (!sorted)
    {
        // Room for all items is made before the adds, which therefore do not have to grow the
        // list.
        if (!copy.reserve(loaded))
        {
            flagFailure("Out of memory while reading the archive.");
            return;
        }
        for (std::int32_t i = 0; i < loaded; ++i)
            copy.add(m_loadedObjects[i]);
        std::stable_sort(copy.begin(), copy.end(), byOid);
    }
    const auto at = [&](std::int64_t i) -> const tLoadedObject& {
        return sorted ? m_loadedObjects[static_cast<std::int32_t>(i)] : copy[static_cast<std::int32_t>(i)];
    };
    // The first registration of oid, or null.
    const auto search = [&](std::int32_t oid) -> const tLoadedObject* {
        // The first registration with an id not below oid.
        std::int64_t low = 0;
        // Among ids 2, 5, 5, 9 a search for 5 narrows high to 2, then 1, then low to 1: the first
        // of the two. A search for 7 ends at the 9 and answers null.
        std::int64_t high = loaded;
        while (low < high)
        {
            const std::int64_t middle = low + (high - low) / 2;
            if (at(middle).oid < oid)
                low = middle + 1;
            else
                high = middle;
        }
        return low < loaded && at(low).oid == oid ? &at(low) : nullptr;
    };
    // Dense ids: the value of id n is item n - 1 (ids below 1 name nothing).
    const auto index = [&](std::int32_t oid) -> const tLoadedObject* {
        // Unsigned arithmetic folds both bounds into one compare: id 0 becomes 4294967295 and a
        // negative id a number no count reaches, so both answer null.
        const std::uint32_t i = static_cast<std::uint32_t>(oid) - 1u;
        return i < static_cast<std::uint32_t>(loaded) ? &m_loadedObjects[static_cast<std::int32_t>(i)] : nullptr;
    };
    // The slots and the post-load calls' objects lie in the objects just
    // read, mostly out of the cache by now: each is asked for a few items
    // before it is used.
    constexpr std::int32_t AHEAD = 8;
    // One walk for each way of finding the target, so that the walk of a
    // saved archive (dense ids) carries no test of the other.
    const auto patchAll = [&](const auto& find) {
        return m_references.visitAhead<true, AHEAD>(
            [&](const tPendingReference& pending) {
                const tLoadedObject* target = find(pending.oid);
                // An id that no loaded object carries is not an error; the slot keeps what it
                // held.
                if (!target)
                    return true;
                if (pending.kind != target->kind && !referenceFits(pending, *target))
                    return false;
                const void* address = target->address;
                // Copies the bytes of the address, so the slot may be declared as a pointer to
                // some other type than void.
                std::memcpy(pending.slot, &address, sizeof address);
                return true;
            },
            [](const tPendingReference& later) { __builtin_prefetch(later.slot, 1); });
    };
    // Handles are made from what they refer to as references are patched.
    const auto makeAll = [&](const auto& find)
    {
        return m_handles.visitAhead<true, AHEAD>(
            [&](const tPendingHandle& pending)
            {
                const tLoadedObject* target = find(pending.oid);
                if (!target)
                    return true;
                if (pending.kind != target->kind &&
                    !referenceFits(tPendingReference{pending.handle, pending.oid, pending.kind}, *target))
                    return false;
                pending.make(pending.handle, target->address);
                return true;
            },
            [](const tPendingHandle&) {});
    };
    // The && makes handles wait until every reference has been visited without a type mismatch.
    // References patched before a mismatch stay patched.
    const bool patched = dense ? patchAll(index) && makeAll(index) : patchAll(search) && makeAll(search);
    if (!patched)
        return;
    // A post-load call may flag a failure through the scribe; the remaining objects are then not
    // called.
    m_postLoad.visitAhead<false, AHEAD>(
        [this](kScribable* object) {
            object->scribecall_onPostLoad(*this);
            return !m_failed;
        },
        [](kScribable* later) { __builtin_prefetch(later); });
}

// ---------------------------------------------------------------------------
// Archive forms of the engine's value types.

namespace kScribeImp
{
// A token is archived as its text. The string is a local that is gone on return, so it goes
// through the unregistered form: nothing could refer to it later.
void transcribe(kScribe& s, kToken& token, bool)
{
    kString text;
    if (s.isWriting() && !text.set(token.str()))
        outOfMemory(s);
    s.transcribeUnregistered("String", text);
    // After a failure the token keeps its old value.
    if (s.isReading() && !s.failed())
        token = text;
}

// Archived as text with backslashes as separators, whatever the platform.
void transcribe(kScribe& s, kTokenPath& path, bool)
{
    kString text;
    if (s.isWriting())
        text = path.asString('\\');
    s.transcribeUnregistered("Path", text);
    if (!s.isReading() || s.failed())
        return;
    // An empty text stands for the empty path and is not passed to the parser.
    if (text.isEmpty())
    {
        path.clear();
        return;
    }
    // Parsed into a local first, so that an invalid text leaves path unchanged.
    kTokenPath read;
    kString error;
    if (!read.set(text.c_str(), &error))
    {
        s.flagFailure(kString("Invalid path in archive: ") + text);
        return;
    }
    path = read;
}

// The order of the calls is the binary format, which stores no names: swapping two lines here
// would swap the values read from existing archives. The same holds for the functions below.
void transcribe(kScribe& s, kVectorF3& v, bool)
{
    s.transcribe("X", v.x);
    s.transcribe("Y", v.y);
    s.transcribe("Z", v.z);
}

void transcribe(kScribe& s, kVectorF4& v, bool)
{
    s.transcribe("X", v.x);
    s.transcribe("Y", v.y);
    s.transcribe("Z", v.z);
    s.transcribe("W", v.w);
}

// Four sections, each a 4-byte section word and a 4-byte float in a binary archive: 32 bytes, with
// W last.
void transcribe(kScribe& s, kQuatF4& q, bool)
{
    s.transcribe("X", q.x);
    s.transcribe("Y", q.y);
    s.transcribe("Z", q.z);
    s.transcribe("W", q.w);
}

void transcribe(kScribe& s, kColour& c, bool)
{
    s.transcribe("R", c.r);
    s.transcribe("G", c.g);
    s.transcribe("B", c.b);
    s.transcribe("A", c.a);
}

// In a binary archive this takes 72 bytes: 28 for the position (its section word and three
// components of 8), 36 for the rotation and 8 for the scale.
void transcribe(kScribe& s, kTransform& t, bool)
{
    // The position is three fields of the transform, archived as a vector.
    s.transcribeSection("Position", [&] {
        s.transcribe("X", t.x);
        s.transcribe("Y", t.y);
        s.transcribe("Z", t.z);
    });
    s.transcribe("Rotation", t.rotation);
    s.transcribe("Scale", t.scale);
}

// To be called while reading only, since getReader() is used without a test. The count comes from
// the archive, so a caller checks it here before making room for that many items.
bool prepareCount(kScribe& s, std::int32_t count, std::int32_t sectionsPerItem)
{
    if (s.getReader()->checkCount(count, sectionsPerItem))
        return true;
    // Called for its effect, to bring the reader's error into the scribe; the answer is false in
    // either case.
    s.checkReader();
    return false;
}

// Shared by both directions, hence the neutral wording. When a binary archive is being read, it
// also halts the reader.
void outOfMemory(kScribe& s) { s.flagFailure("Out of memory while transcribing the archive."); }
} // namespace kScribeImp
