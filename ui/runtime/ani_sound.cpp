// Sound actions: a sample of the bank on its own channel with volume and
// pan ramps over the action's window, a stream opened through the sound
// manager, and the stop of every stream and sample of the scene. Samples and
// streams play only while the application's sound-enabled flag is set.

#include "base/core_flags.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "platform/fsound.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The bit is read afresh on each call, so clearing it holds back starts and ramps, while
// PostUpdate and StopSound do not ask it and can still release a channel.
bool SoundEnabled() {
    return (GetCoreFlags().m_system_flags & kSystemFlagUiStarted) != 0;
}

// Gives null without a UI system; otherwise the index is passed on as it is, including the -1 that
// an absent key leaves.
FSOUND_SAMPLE* BankSample(std::int16_t index) {
    cUI_System* system = cUI_System::Instance();
    return system ? system->SoundManager().GetSample(index) : nullptr;
}

// A linear ramp from a to b over the window; a window of no length gives b.
std::int32_t Ramp(std::uint8_t a, std::uint8_t b, float now, std::int32_t start, std::int32_t end) {
    if (end == start) return b;
    const float step = (static_cast<float>(b) - static_cast<float>(a)) / static_cast<float>(end - start);
    // The result is not clamped, so a time outside the window runs past a or b. The product is cut
    // toward zero: from 0 to 255 over 0..100, time 50 gives 127, and from 255 to 0 it gives 128.
    return static_cast<std::int32_t>(a) + static_cast<std::int32_t>(step * (now - static_cast<float>(start)));
}

// Keeps the low eight bits without clamping: 300 becomes 44 and -1 becomes 255.
std::uint8_t LowByte(std::int32_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

std::int32_t cUI_Ani_Sound::Update(float now, float) {
    if (!SoundEnabled()) return kAniContinue;
    // A one-shot that has begun plays on by itself.
    if (started && !data.looping) return kAniContinue;
    // Allows one start per pass. If the start fails, FSOUND gives -1 and channel stays -1, but
    // started is already set, so later updates do not try again until it is cleared.
    if (channel == -1 && !started) {
        started = true;
        // The sample starts paused so that loop mode, volume and pan are in place before anything
        // is heard; the unpause has to stay last.
        channel = FSOUND_PlaySoundEx(platform::kSoundFreeChannel, data.sample, nullptr, true);
        FSOUND_SetLoopMode(channel, data.looping ? platform::kSoundLoopNormal : platform::kSoundLoopOff);
        FSOUND_SetVolume(channel, data.startVol);
        // Equal pans send -1, FSOUND's stereo pan value, instead of the stored number, and the
        // ramp below is then skipped too.
        FSOUND_SetPan(channel, data.startPan == data.endPan ? -1 : data.startPan);
        FSOUND_SetPaused(channel, false);
        // A one-shot is never stopped or ramped by the action.
        if (!data.looping) channel = -1;
        return kAniContinue;
    }
    // Only a looping sample still has a channel here, which is why a one-shot keeps startVol for
    // its whole length.
    if (channel >= 0) {
        if (data.startVol != data.endVol)
            FSOUND_SetVolume(channel, Ramp(data.startVol, data.endVol, now, GetStart(), GetEnd()));
        if (data.startPan != data.endPan)
            FSOUND_SetPan(channel, Ramp(data.startPan, data.endPan, now, GetStart(), GetEnd()));
    }
    return kAniContinue;
}

std::int32_t cUI_Ani_Sound::PostUpdate(float now) {
    // Both ends must be behind before the channel is released, which also covers a reversed
    // window.
    if (now < static_cast<float>(GetStart()) || now < static_cast<float>(GetEnd())) return 1;
    if (channel >= 0) {
        FSOUND_StopSound(channel);
        channel = -1;
    }
    // Clearing this lets the sample start again when the clock next enters the window.
    started = false;
    return 1;
}

// Releases as PostUpdate does, but whatever the time. Since started is cleared, an Update that
// follows inside the window plays the sample again.
void cUI_Ani_Sound::StopSound() {
    if (channel >= 0) {
        FSOUND_StopSound(channel);
        channel = -1;
    }
    started = false;
}

// The last argument is the key's default and has to agree with the one in ReadKeys, so that an
// absent key reads back as the same value.
void cUI_Ani_Sound::WriteKeys(R2Tree& w) const {
    R2NodeBuffer& n = w.Nodes();
    n.AddInt("Index", data.index, -1);
    n.AddInt("StartVol", data.startVol, 255);
    n.AddInt("EndVol", data.endVol, 255);
    n.AddInt("StartPan", data.startPan, 127);
    n.AddInt("EndPan", data.endPan, 127);
    n.AddInt("Looping", data.looping ? 1 : 0, 0);
}
void cUI_Ani_Sound::ReadKeys(R2Block& b) {
    data.index = static_cast<std::int16_t>(R2Int(b, "Index", -1));
    data.startVol = LowByte(R2Int(b, "StartVol", 255));
    data.endVol = LowByte(R2Int(b, "EndVol", 255));
    data.startPan = LowByte(R2Int(b, "StartPan", 127));
    data.endPan = LowByte(R2Int(b, "EndPan", 127));
    data.looping = R2Int(b, "Looping", 0) != 0;
    // The sample comes from the bank by number, as for the binary form.
    data.sample = BankSample(data.index);
}
// A record of 8 bytes: a 16-bit index, five single bytes and one of padding, which ReadData does
// not consume.
void cUI_Ani_Sound::WriteData(ByteWriter& out) const {
    out.i16(data.index);
    out.u8(data.startVol);
    out.u8(data.endVol);
    out.u8(data.startPan);
    out.u8(data.endPan);
    out.u8(data.looping ? 1 : 0);
    out.u8(0);
}
void cUI_Ani_Sound::ReadData(ByteReader& in) {
    data.index = in.i16();
    data.startVol = in.u8();
    data.endVol = in.u8();
    data.startPan = in.u8();
    data.endPan = in.u8();
    data.looping = (in.u8() & 1u) != 0;
    data.sample = BankSample(data.index);
}

std::int32_t cUI_Ani_StreamSound::Update(float, float) {
    if (!SoundEnabled()) return kAniContinue;
    if (cUI_System* system = cUI_System::Instance())
        system->SoundManager().OpenStream(data.fileName.c_str(), data.loop, data.vol);
    // Moving the clock to the end keeps a long window from asking for the stream again on each
    // update. With the sound flag off this step is not reached.
    SetClock(GetEnd());
    return kAniContinue;
}
void cUI_Ani_StreamSound::WriteKeys(R2Tree& w) const {
    w.Nodes().AddString("FileName", data.fileName.c_str(), "");
    w.Nodes().AddInt("Vol", data.vol, 255);
    w.Nodes().AddInt("Loop", data.loop, 1);
}
void cUI_Ani_StreamSound::ReadKeys(R2Block& b) {
    // The stored name holds at most 8 characters; a longer one is cut.
    data.fileName = R2String(b, "FileName").substr(0, kNameChars);
    data.vol = LowByte(R2Int(b, "Vol", 255));
    data.loop = LowByte(R2Int(b, "Loop", 1));
}
void cUI_Ani_StreamSound::WriteData(ByteWriter& out) const {
    WriteFixedText(out, data.fileName, kNameChars + 1);
    out.u8(data.vol);
    out.u8(data.loop);
    out.u8(0);
}
void cUI_Ani_StreamSound::ReadData(ByteReader& in) {
    // The field may lack its terminator: at most 8 characters are taken.
    data.fileName = ReadFixedText(in, kNameChars + 1);
    data.vol = in.u8();
    data.loop = in.u8();
}

std::int32_t cUI_Ani_StopSound::Update(float, float) {
    // The sound flag is not tested here, so playback begun earlier is stopped even after the flag
    // has been cleared.
    if (cUI_System* system = cUI_System::Instance()) {
        system->SoundManager().CloseAllStreams();
        system->SoundManager().StopAllSceneSounds();
    }
    SetClock(GetEnd());
    return kAniContinue;
}

// ---- factory ----

cUI_Ani* CreateAniOfKind(std::int32_t kind) {
    // The caller owns the new object. Numbers 21, 22, 25 and 31 are gaps and give null like any
    // other unlisted value, so the result must be tested before use.
    switch (kind) {
        case 1:
            return new cUI_Ani_Move();
        case 2:
            return new cUI_Ani_Set_Pos();
        case 3:
            return new ANI_Add_Delta_Pos();
        case 4:
            return new cUI_Ani_Set_Rotation();
        case 5:
            return new ANI_Add_Delta_Angle();
        case 6:
            return new cUI_Ani_Rotate_To();
        case 7:
            return new cUI_Ani_Set_Scale();
        case 8:
            return new cUI_Ani_Scale_To();
        case 9:
            return new cUI_Ani_Set_Colour();
        case 10:
            return new ANI_Colour();
        case 11:
            return new cUI_Ani_Set_Parent();
        case 12:
            return new cUI_Ani_Set_BMP();
        case 13:
            return new cUI_Ani_Time_Goto();
        case 14:
            return new cUI_Ani_Time_Stop();
        case 15:
            return new cUI_Ani_Set_Char();
        case 16:
            return new cUI_Ani_Log_NOP();
        case 17:
            return new cUI_Ani_Log_Send();
        case 18:
            return new ANI_ExtSetTime();
        case 19:
            return new cUI_Ani_Set_Layer();
        case 20:
            return new cUI_Ani_Exit();
        case 23:
            return new cUI_Ani_Set_Child();
        case 24:
            return new ANI_Activate();
        case 26:
            return new cUI_Ani_Text_Set();
        case 27:
            return new cUI_Ani_Nav_Back();
        case 28:
            return new cUI_Ani_Exit_Exception();
        case 29:
            return new cUI_Ani_Set_Colour_Single();
        case 30:
            return new ANI_Colour_Single();
        case 32:
            return new cUI_Ani_Sound();
        case 33:
            return new cUI_Ani_StreamSound();
        case 34:
            return new cUI_Ani_StopSound();
        default:
            return nullptr;
    }
}

}  // namespace varnok::ui
