// libFuzzer target: the scenario reader of vantorex-sim (and of the Wine stage) on any bytes.
// A file it accepts holds only times, frame times and durations within their limits, events
// in time order, key codes for its keys and plain snapshot names; and writing it out again
// (ScenarioText, as the soak writes its failures) gives a file that reads back to the same
// scenario.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/scenario.h"

namespace {

void Fail(const std::string& why, const std::string& text) {
    fprintf(stderr, "scenario fuzz: %s\n--- as written again ---\n%s\n", why.c_str(), text.c_str());
    abort();
}

bool TimeOk(double t) {
    return std::isfinite(t) && t >= 0 && t <= sim::kScenarioMaxSeconds;
}

bool FrameTimeOk(float s) {
    return s >= sim::kScenarioMinFrameTime && s <= sim::kScenarioMaxFrameTime;
}

void Check(const sim::Scenario& sc, const std::string& text) {
    if (!FrameTimeOk(sc.frameTime)) Fail("a frame time out of its range", text);
    if (!(sc.duration < 0 || (sc.duration > 0 && TimeOk(sc.duration))))
        Fail("a duration out of its range", text);
    double last = 0;
    for (const sim::ScenarioEvent& e : sc.events) {
        if (!TimeOk(e.t)) Fail("an event time out of its range", text);
        if (e.t < last) Fail("events out of time order", text);
        last = e.t;
        switch (e.kind) {
        case sim::ScenarioEvent::Press:
        case sim::ScenarioEvent::Release:
            if (e.key <= 0 || e.key > 255 || sim::ScenarioKey(e.text) != e.key)
                Fail("a key without its code", text);
            break;
        case sim::ScenarioEvent::FrameTime:
            if (!FrameTimeOk(e.a)) Fail("a frame time out of its range", text);
            break;
        case sim::ScenarioEvent::Camera:
            if (!std::isfinite(e.a) || !std::isfinite(e.b)) Fail("a camera angle that is not a number", text);
            break;
        case sim::ScenarioEvent::Snapshot:
            if (!sim::SnapshotName(e.text)) Fail("a snapshot name with a folder or control bytes", text);
            break;
        case sim::ScenarioEvent::Vanish:
        case sim::ScenarioEvent::Kill:
        case sim::ScenarioEvent::Reuse:
            if (e.n < 2) Fail("a handle that is the player's or none", text);
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenarioText("fuzz.scn", std::string((const char*)data, size), &sc, &err)) {
        if (err.rfind("fuzz.scn:", 0) != 0) Fail("an error without the file and line: " + err, "");
        return 0;
    }
    std::string text = sim::ScenarioText(sc);
    Check(sc, text);
    sim::Scenario again;
    if (!sim::ParseScenarioText("again.scn", text, &again, &err)) Fail("it does not read back: " + err, text);
    if (sim::ScenarioText(again) != text) Fail("it reads back to another scenario", text);
    return 0;
}
