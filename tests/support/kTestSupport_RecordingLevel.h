#pragma once
// Doubles that write what reaches them into one shared call log, so a test
// can check both what was sent and in which order: a level that records its
// level events and gameplay events (and says how many logical players there
// are), and a message handler that records its messages.
#include <string>
#include <vector>

#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "tests/support/kTestSupport_NullLevel.h"

struct kRecordedCall
{
    std::string receiver; // "level", "gameplay" or "handler"
    kToken name;
    kMessageVariantArray args;
};
using kCallLog = std::vector<kRecordedCall>;

class kRecordingGameLevel : public kNullGameLevel
{
public:
    explicit kRecordingGameLevel(kCallLog& log) : m_log(&log) {}

    void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const override
    {
        m_log->push_back({"level", name, args});
    }
    void recordGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b) override
    {
        kMessageVariantArray args;
        args.add(a);
        args.add(b);
        m_log->push_back({"gameplay", event, args});
    }
    std::int32_t getLogicalPlayerCount() const override { return logicalPlayers; }

    std::int32_t logicalPlayers = 1;

private:
    kCallLog* m_log;
};

class kRecordingMessageHandler : public kiMessageHandler
{
public:
    explicit kRecordingMessageHandler(kCallLog& log) : m_log(&log) {}
    virtual ~kRecordingMessageHandler() = default;

    bool processMessage(const kToken& message, const kMessageVariantArray& args) override
    {
        m_log->push_back({"handler", message, args});
        return true;
    }

private:
    kCallLog* m_log;
};
