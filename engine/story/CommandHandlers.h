#pragma once
// The handlers the dispatch table names, grouped by the file that holds
// them. Only StoryCommands.cpp and the handlers' own files include this.

#include "engine/story/StoryCommands.h"

namespace vn::commands {

// MachineCommands.cpp: stack, jumps, tests, script changes, state.
Step Nop(Command& c);
Step PushInt(Command& c);
Step PushText(Command& c);
Step PushIndex(Command& c);
Step ClearArgs(Command& c);
Step Jump(Command& c);
Step JumpIfFlag(Command& c);
Step JumpLabel(Command& c);
Step TestLess(Command& c);
Step TestEqual(Command& c);
Step SelectIndex(Command& c);
Step ChangeScript(Command& c);
Step SetSpeakerName(Command& c);
Step SavePoint(Command& c);
Step SetValue(Command& c);
Step SetSceneFlag(Command& c);
Step SetMark(Command& c);
Step Yield(Command& c);

// MessageCommands.cpp: messages, waits, choices, the eye catch.
Step Message(Command& c);
Step MessageNoWait(Command& c);
Step MessageAuto(Command& c);
Step MessageReveal(Command& c);
Step WaitVoice(Command& c);
Step WaitTicks16(Command& c);
Step WaitTicks15(Command& c);
Step WaitMessageAuto(Command& c);
Step WaitClick(Command& c);
Step ShowWindow(Command& c);
Step HideWindow(Command& c);
Step AddChoice(Command& c);
Step RunChoice(Command& c);
Step EyeCatch(Command& c);

// PictureCommands.cpp: pictures, effects, shakes.
Step ShowVisual(Command& c);
Step ScreenFade(Command& c);
Step DarkOverlayOff(Command& c);
Step DarkOverlayOn(Command& c);
Step VisualTransition(Command& c);
Step SnapshotTransition(Command& c);
Step FilterTransition(Command& c);
Step FilterTransitionNoWait(Command& c);
Step FilterToBlack(Command& c);
Step ClearScene(Command& c);
Step ShakeVertical(Command& c);
Step ShakeHorizontal(Command& c);
Step ShowStand(Command& c);
Step RemoveStand(Command& c);

// SoundCommands.cpp.
Step QueueSound(Command& c);
Step PlaySound(Command& c);
Step PlayLoopSound(Command& c);
Step StopLoopSound2(Command& c);
Step StopLoopSound(Command& c);
Step PlayMusic(Command& c);
Step PlayMusicDeep(Command& c);
Step FadeMusic(Command& c);
Step FadeMusicWaitVoice(Command& c);

}  // namespace vn::commands
