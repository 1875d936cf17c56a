/*
 * Defines the two build profiles as function-local statics, built once on first use and returned
 * by reference. EmulatedPlatform keeps that reference for its whole life.
 */
#include "engine/platform/interface/BuildProfile.h"

namespace vn {

const BuildProfile& Sigmarion3Profile() {
    // A 320 x 240 bitmap build with pens in client coordinates; its key table ends in 0 where the
    // Pocket PC table has Return (0x0D).
    static const BuildProfile profile{"player-sigmarion3",
                                      "MYSYSTEM",
                                      "Varnek for sigmarion3",
                                      320,
                                      240,
                                      DisplayKind::Bitmap,
                                      PenKind::Client,
                                      {0x26, 0x28, 0x25, 0x27, 0x5A, 0x58, 0x43, 0x00},
                                      true};
    return profile;
}

// The logical screen is 640 x 480, stored in a raw portrait buffer (480 x 640 pixels, per the
// display tests), with pens at half resolution.
const BuildProfile& PocketPcProfile() {
    // The keyboard stands in for the device's buttons; Return is its start
    // button, so KEY_START has a key in this build.
    static const BuildProfile profile{"player-pocketpc",
                                      "MYSYSTEM",
                                      "Varnek",
                                      640,
                                      480,
                                      DisplayKind::RawPortrait,
                                      PenKind::HalfPortrait,
                                      {0x26, 0x28, 0x25, 0x27, 0x5A, 0x58, 0x43, 0x0D},
                                      false};
    return profile;
}

}  // namespace vn
