#pragma once
// A started UI with an active menu for the widget tests: widgets are put
// into the menu's scene, input goes through the dispatcher and the scene's
// focus list, data fields are answered by a recording callback, and the
// sound manager plays a small bank on the silent backend so that a test can
// tell which sample a widget played.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/base_string.h"
#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/char_map.h"
#include "base/core_flags.h"
#include "platform/fsound.h"
#include "platform/sound_bank.h"
#include "tests/support/case_map.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_menu_session.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/sound_manager.h"

namespace varnok::test {

// What the recording callback was asked, and what it answers.
struct FieldCalls {
    struct Call {
        ui::cUI_Element* owner;
        std::int32_t mode, step, row;
        ObjectRef input;
        bool hasSource;
    };
    std::vector<Call> calls;
    std::int32_t answer = 1;
    std::int32_t value = 0;
    std::int32_t rowOut = 0;
    std::string text = "Answer";
    // The count query's answer (no source): the item count.
    std::int32_t count = 3;
    std::int32_t Modes(std::int32_t mode) const {
        std::int32_t n = 0;
        for (const Call& c : calls) n += c.mode == mode ? 1 : 0;
        return n;
    }
};
inline FieldCalls g_field_calls;

inline std::int32_t RecordField(ui::cUI_FieldRequest* r) {
    g_field_calls.calls.push_back({r->owner, r->mode, r->step, r->row, r->inputRef, r->source != nullptr});
    r->value = g_field_calls.value;
    r->SetText(g_field_calls.text.c_str());
    r->resultRef = r->inputRef;
    return g_field_calls.answer;
}

// Answers a count query with the item count (row 0 current); asked with a
// source it formats item m_row as "Item <row>".
inline std::int32_t CountedField(ui::cUI_FieldRequest* r) {
    g_field_calls.calls.push_back({r->owner, r->mode, r->step, r->row, r->inputRef, r->source != nullptr});
    if (r->source == nullptr) {
        r->row = g_field_calls.rowOut;
        return g_field_calls.count;
    }
    r->SetText(("Item " + std::to_string(r->row)).c_str());
    r->value = 100 + r->row;
    return 1;
}

class WidgetSession : public UIMenuSession {
protected:
    static constexpr std::int32_t kContext = 19;
    static constexpr std::int32_t kField = 300;

    void SetUp() override {
        UIMenuSession::SetUp();
        g_field_calls = FieldCalls{};
        ASSERT_EQ(System().DataRegistry().RegisterField(kContext, kField, RecordField, 0), 1);
        // Three one-frame samples of different levels, so what plays can be
        // told apart and nothing is left playing after one mixed frame.
        System().SetPath(ui::cUI_SoundManager::kSoundPathIndex, dir_.path().string().c_str());
        std::vector<platform::SoundData> sounds;
        for (std::int16_t level : {std::int16_t{4000}, std::int16_t{8000}, std::int16_t{12000}}) {
            platform::SoundData s;
            s.name = "s";
            s.rate = 48000;
            s.channels = 1;
            s.samples.assign(1, level);
            sounds.push_back(s);
        }
        const std::vector<std::uint8_t> bank = platform::WriteSoundBank(sounds);
        dir_.write("PC/Samples.fsb", std::string(bank.begin(), bank.end()));
        platform::SetSoundBackend(platform::SoundBackend::kNull);
        GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
        ASSERT_TRUE(System().SoundManager().Init());
        // Upper-cased texts need the character map's case tables.
        const std::vector<std::uint8_t> map = CaseMapFile(false);
        ASSERT_EQ(caseMap_.LoadFromBytes(map.data(), map.size()), 1);
        SetStringCharMap(&caseMap_);
    }
    void TearDown() override {
        // Back to the base system's map, which later tests load and use.
        SetStringCharMap(&Base().Chars());
        System().SoundManager().Close();
        GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
        platform::SetSoundBackend(platform::SoundBackend::kAuto);
        UIMenuSession::TearDown();
    }

    // Puts a widget at the scene's top level under an id of its kind.
    template <typename W>
    W* Add(W* w, std::uint32_t id, float x = 320, float y = 200) {
        w->SetIdWord(ui::MakeIdWord(w->Kind(), id));
        w->SetPosition({x, y, 0});
        w->scene = &Scene();
        Scene().Elements().Append(w);
        return w;
    }
    void Bind(ui::cUI_Element& e, std::int32_t field = kField, std::int32_t context = kContext) {
        e.GetNavStore().SetContext(context);
        e.GetNavStore().SetField(field);
    }
    // Gives the element the focus through the scene's focus list.
    void Focus(ui::cUI_Element* e) {
        Scene().FocusList().MarkRebuild();
        Scene().FocusList().Refresh(&Scene());
        Scene().FocusList().SetFocus(e);
        ASSERT_EQ(ui::Input().focused, e);
    }
    std::int32_t Press(std::int32_t action) { return ui::DispatchInput(action, 1, 0, 0, 1.0f); }
    std::int32_t Release(std::int32_t action) { return ui::DispatchInput(action, 0, 0, 0, 1.0f); }
    // The level heard on the left of the next mixed frame (the samples
    // then end): 0 when nothing plays.
    std::int32_t Heard() {
        std::vector<std::int16_t> out(2, 0);
        EXPECT_TRUE(platform::SoundPullFrames(out.data(), 1));
        return out[0];
    }
    // The level sample n gives on its own.
    std::int32_t LevelOf(std::int32_t n) {
        System().SoundManager().PlaySample(n, 0, 1.0f);
        return Heard();
    }

    // One frame's focus list with a focusable panel of focus order 999
    // holding the first focus, so a click has to move the focus.
    void FocusElsewhere() {
        Panel* other = AddPanel(900, 20, 20);
        other->SetFocusOrder(999);
        Scene().FocusList().MarkRebuild();
        Scene().FocusList().Refresh(&Scene());
        ASSERT_EQ(ui::Input().focused, other);
    }

    TempDir dir_;
    CharMap caseMap_;
};

}  // namespace varnok::test
