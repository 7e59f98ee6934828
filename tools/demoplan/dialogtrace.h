#pragma once
// demoplan's trace of the character dialog:
//
//   FRAME subtitles on|off              the subtitle option, at the start and as it changes
//   FRAME dialog-line GROUP LINE        a group's line took the voice stream
//   FRAME dialog-end GROUP LINE         that line's stream was let go
//   FRAME subtitle GROUP Y TEXT         a subtitle appeared, Y pixels from the top
//   FRAME subtitle-gone GROUP TEXT      a subtitle faded out (or was cleared)
//
// GROUP is the dialog group's name, LINE the number of its chosen line.
// Nothing is printed while no dialog system exists.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/GuiSystem/kGuiSystem.h"
#include "game/DialogSystem/aDialogSystem.h"

namespace demodialog
{
class tDialogTracer
{
public:
    void see(int frame, std::FILE* out)
    {
        const aDialogSystem* dialog = aDialogSystem::get();
        if (!dialog)
            return;
        const int option = dialog->getSubtitles() ? 1 : 0;
        if (option != m_option)
        {
            m_option = option;
            std::fprintf(out, "%d subtitles %s\n", frame, option ? "on" : "off");
        }
        const aDialogGroup* head =
            !dialog->isDialogStreamFree() && dialog->getQueueCount() > 0 ? dialog->getQueued(0) : nullptr;
        if (head != m_head)
        {
            if (m_head)
                std::fprintf(out, "%d dialog-end %s\n", frame, m_headName.c_str());
            m_head = head;
            m_headName = head ? nameOf(*dialog, head) : std::string();
            if (head)
                std::fprintf(out, "%d dialog-line %s\n", frame, m_headName.c_str());
        }
        std::vector<tShown> now;
        for (std::int32_t i = 0; i < dialog->getGroupCount(); ++i)
        {
            const aDialogGroup* group = dialog->getGroup(dialog->getGroupName(i));
            for (const aDialogText* subtitle : group->getSubtitles())
                if (const kGuiText* text = subtitle->getText())
                    now.push_back({subtitle, dialog->getGroupName(i).str(), text->m_text.c_str()});
        }
        for (const tShown& s : now)
            if (!seen(m_shown, s.subtitle))
                std::fprintf(out, "%d subtitle %s %d %s\n", frame, s.group.c_str(),
                             static_cast<int>(s.subtitle->getText()->m_y * 600.0f + 0.5f), s.text.c_str());
        for (const tShown& s : m_shown)
            if (!seen(now, s.subtitle))
                std::fprintf(out, "%d subtitle-gone %s %s\n", frame, s.group.c_str(), s.text.c_str());
        m_shown = now;
    }

private:
    struct tShown
    {
        const aDialogText* subtitle;
        std::string group, text;
    };
    static bool seen(const std::vector<tShown>& list, const aDialogText* subtitle)
    {
        for (const tShown& s : list)
            if (s.subtitle == subtitle)
                return true;
        return false;
    }
    static std::string nameOf(const aDialogSystem& dialog, const aDialogGroup* group)
    {
        for (std::int32_t i = 0; i < dialog.getGroupCount(); ++i)
            if (dialog.getGroup(dialog.getGroupName(i)) == group)
                return std::string(dialog.getGroupName(i).str()) + " " +
                       std::to_string(group->getLastPhrase() ? group->getLastPhrase()->getLine() : 0);
        return "?";
    }

    int m_option = -1;
    const aDialogGroup* m_head = nullptr;
    std::string m_headName;
    std::vector<tShown> m_shown;
};
} // namespace demodialog
