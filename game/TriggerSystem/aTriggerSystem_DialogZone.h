#pragma once
// aDialogZone: a trigger zone that plays a voice line, or a sequence of
// lines, when the character who speaks the line walks in. The lines play in
// order, each after the previous one stopped; after the last one, or when
// the dialog system will not play one, the zone switches itself off for
// good (its script may hear "disableCollisons").
#include <cstdint>

#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

class aDialogZone : public aTriggerZone
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    // Reads "dialogLine": line names separated by ";", each kept once.
    bool setUp(const kGameObjectRecord& record, kString& err);
    void doOnEnter(kGameObject* zone, kGameObject* object) override;
    void onDialogStopped() override;
    void onDialogIgnored() override;

    const ktArray<kToken>& getLines() const { return m_lines; }
    std::int32_t getCurrentLine() const { return m_currentLine; }

private:
    void finish();

    ktArray<kToken> m_lines;
    std::int32_t m_lineCount = 0;
    std::int32_t m_currentLine = 0;
};
