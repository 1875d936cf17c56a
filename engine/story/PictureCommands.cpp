// The picture and screen commands: the pictures and effects are
// StoryPictures'; these start them and poll them until they end.
#include "engine/story/CommandHandlers.h"
#include "engine/story/Story.h"

namespace vn::commands {
namespace {

// Transitions return this after starting their effect, so the command runs again each frame until
// the pictures report the effect over.
Step UntilEffectEnds(Command& c) { return c.story.pictures.EffectRunning() ? Step::Wait : Step::Next; }

// Shared by ShowVisual and VisualTransition, so both check the number before showing it and apply
// the free-display setting again to the new visual.
void ShowVisualNumber(Command& c, int32_t n) {
    Story& s = c.story;
    s.CheckVisual(n);
    s.pictures.ShowVisual(n, s.links.fatalFlags);
    s.ApplyFreeDisplay(false);
}

// Axis 1 shakes vertically and 0 horizontally, as the two callers pass. The first run and the keys
// go to ShakeStep, and the command waits until ShakeStep reports the shake done.
Step Shake(Command& c, int axis) {
    const bool done = c.story.links.graphics.ShakeStep(axis, c.FirstRun(), c.story.Keys());
    return done ? Step::Next : Step::Wait;
}

// The opcode picks the rule transition, and operand 1 is passed ahead of operand 0.
void StartRule(Command& c) {
    Story& s = c.story;
    s.pictures.StartRuleTransition(c.in.opcode, c.Value(1), c.Value(0), s.Keys(), s.links.fatalFlags);
}

}  // namespace

Step ShowVisual(Command& c) {
    ShowVisualNumber(c, c.Value(0));
    return Step::Next;
}

Step ScreenFade(Command& c) {
    Story& s = c.story;
    // The effect starts on the first run only, and later runs just poll it.
    if (c.FirstRun()) s.pictures.StartScreenEffect(c.in.opcode, c.Value(0), s.Keys(), s.links.fatalFlags);
    if (s.pictures.EffectRunning()) return Step::Wait;
    s.pictures.DarkOverlay(false, s.links.fatalFlags);  // a fade ends the dark overlay
    return Step::Next;
}

Step DarkOverlayOff(Command& c) {
    c.story.pictures.DarkOverlay(false, c.story.links.fatalFlags);
    return Step::Next;
}

Step DarkOverlayOn(Command& c) {
    c.story.pictures.DarkOverlay(true, c.story.links.fatalFlags);
    return Step::Next;
}

Step VisualTransition(Command& c) {
    Story& s = c.story;
    if (c.FirstRun()) {
        // The photograph is the frame composed last, so the new visual is
        // what the old screen fades away from.
        ShowVisualNumber(c, c.Value(1));
        s.pictures.StartScreenEffect(c.in.opcode, c.Value(0), s.Keys(), s.links.fatalFlags);
    }
    return UntilEffectEnds(c);
}

Step SnapshotTransition(Command& c) {
    Story& s = c.story;
    if (c.FirstRun()) s.pictures.StartScreenEffect(c.in.opcode, c.Value(0), s.Keys(), s.links.fatalFlags);
    return UntilEffectEnds(c);
}

Step FilterTransition(Command& c) {
    // The level is set on every run, polling runs included, before the rule starts; FilterToBlack
    // leaves the level as it is.
    c.story.links.graphics.level = 256;
    if (c.FirstRun()) StartRule(c);
    return UntilEffectEnds(c);
}

Step FilterTransitionNoWait(Command& c) {
    c.story.links.graphics.level = 256;
    // The rule starts on every run and the command moves on at once, so later instructions run
    // while the effect plays.
    StartRule(c);
    return Step::Next;
}

Step FilterToBlack(Command& c) {
    if (c.FirstRun()) StartRule(c);
    return UntilEffectEnds(c);
}

Step ClearScene(Command& c) {
    c.story.pictures.ClearScene();
    return Step::Next;
}

Step ShakeVertical(Command& c) { return Shake(c, 1); }
Step ShakeHorizontal(Command& c) { return Shake(c, 0); }

Step ShowStand(Command& c) {
    Story& s = c.story;
    // Operand 0 is the stand number that gets checked, and operand 1 goes first to ShowStand.
    const int32_t n = c.Value(0);
    s.CheckStand(n);
    s.pictures.ShowStand(c.Value(1), n, s.links.fatalFlags);
    return Step::Next;
}

Step RemoveStand(Command& c) {
    c.story.pictures.RemoveStand(c.Value(0));
    return Step::Next;
}

}  // namespace vn::commands
