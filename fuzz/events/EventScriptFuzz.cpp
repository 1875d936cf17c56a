// Any text as the headless driver's event file: parsed whole or refused
// with the line, for both screens; events come out in frame order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/headless/EventScript.h"
#include "engine/platform/interface/BuildProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const vn::BuildProfile* profile : {&vn::Sigmarion3Profile(), &vn::PocketPcProfile()}) {
        const vn::EmulatedDisplay display(*profile);
        std::string error;
        const auto events = vn::ParseEventScript(text, display, error);
        if (!events) {
            if (error.rfind("line ", 0) != 0) std::abort();
            continue;
        }
        for (size_t i = 1; i < events->size(); ++i)
            if ((*events)[i - 1].frame > (*events)[i].frame) std::abort();
    }
    return 0;
}
