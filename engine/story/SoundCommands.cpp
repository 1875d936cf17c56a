// The sound commands over the story's channels and the music.
#include "engine/story/CommandHandlers.h"
#include "engine/story/Story.h"

namespace vn::commands {
namespace {

// The operand is the stack slot of the music index (2 or 4 from the callers). An index the table
// lacks is reported as a fault, and the command moves on without touching the music.
Step Music(Command& c, int operand) {
    Story& s = c.story;
    const auto record = s.tables.Bgm(c.Value(operand));
    if (!record) {
        s.faults.Report(StoryFault::TrackIndex, s.Where());
        return Step::Next;
    }
    s.sound.PlayMusic(record->fileName);
    return Step::Next;
}

void ReportChannel(Command& c, bool ok) {
    if (!ok) c.story.faults.Report(StoryFault::ChannelIndex, c.story.Where());
}

}  // namespace

Step QueueSound(Command& c) {
    Story& s = c.story;
    const ScriptMachine& m = c.Machine();
    // A playing effect is waited for unless skipping; while skipping, StopEffect cuts it off
    // instead.
    if (s.sound.EffectPlaying() && !s.Skipping()) return Step::Wait;
    // With exactly one record the name is record 0's text, otherwise operand 2; an empty name only
    // stops the effect.
    const std::string name = m.stack.Count() == 1 ? m.stack.Record(0).text : c.Text(2);
    s.sound.StopEffect();
    if (!name.empty()) s.sound.PlayEffect(name);
    return Step::Next;
}

Step PlaySound(Command& c) {
    c.story.sound.PlayEffect(c.Text(1));
    return Step::Next;
}

Step PlayLoopSound(Command& c) {
    const int32_t slot = c.Value(4);
    const std::string name = c.Text(3);
    // A nonzero operand 0 is passed as the flag, and a false from PlayLoop becomes a channel
    // fault.
    ReportChannel(c, c.story.sound.PlayLoop(slot, name, c.Value(0) != 0));
    return Step::Next;
}

Step StopLoopSound2(Command& c) {
    ReportChannel(c, c.story.sound.StopLoop(c.Value(1), 1));
    return Step::Next;
}

Step StopLoopSound(Command& c) {
    ReportChannel(c, c.story.sound.StopLoop(c.Value(0), 0));
    return Step::Next;
}

Step PlayMusic(Command& c) { return Music(c, 2); }
Step PlayMusicDeep(Command& c) { return Music(c, 4); }

Step FadeMusic(Command& c) {
    c.story.sound.FadeMusic(500);
    return Step::Next;
}

Step FadeMusicWaitVoice(Command& c) {
    if (c.FirstRun()) c.story.sound.FadeMusic(1000);
    // The fade starts once, and the wait is for the voice, not for the fade.
    return c.story.sound.VoicePlaying() ? Step::Wait : Step::Next;
}

}  // namespace vn::commands
